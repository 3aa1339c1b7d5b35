// The window on plain Win32. The core's window thread creates the window, so its messages come
// to that thread, which sleeps in MsgWaitForMultipleObjectsEx until a message, a frame (wake
// posts one) or the core's deadline.

#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include <windows.h>
// After windows.h, which it needs.
#include <timeapi.h>
#include <windowsx.h>

#include <atomic>
#include <cstdint>
#include <string>

#include "kit/backend.h"
#include "kit/graphics.h"
#include "kit/identity.h"
#include "kit/keys.h"
#include "shared/systemtext.h"

namespace {

constexpr UINT wakemessage = WM_APP + 1;

std::atomic<HWND> window{nullptr};
int areawidth = 0;
int areaheight = 0;
// What the window shows, as the core last presented it; read only on the window thread.
const std::uint32_t* onscreen = nullptr;
bool closeasked = false;
// Windows sleeps in whole ticks of the system timer, 15.6 ms unless someone asks for finer
// ones: a 10 ms delay would last 15.6 ms.
bool finetimer = false;

void paint(HWND hwnd) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    if (onscreen) {
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info.bmiHeader.biWidth = areawidth;
        // Negative height: row 0 is the top row, as in the picture.
        info.bmiHeader.biHeight = -areaheight;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        // 0x00RRGGBB in memory is B, G, R, 0: the byte order of a 32-bit DIB. The paint's
        // clipping keeps the copy to the parts that were invalidated.
        SetDIBitsToDevice(dc, 0, 0, areawidth, areaheight, 0, 0, 0, areaheight, onscreen, &info,
                          DIB_RGB_COLORS);
    }
    EndPaint(hwnd, &ps);
}

// The special keys the program may read, by their virtual keys. F11 is the window's own and
// never reaches the program.
int specialcode(WPARAM key) {
    switch (key) {
        case VK_UP:
            return keyup;
        case VK_DOWN:
            return keydown;
        case VK_LEFT:
            return keyleft;
        case VK_RIGHT:
            return keyright;
        case VK_HOME:
            return keyhome;
        case VK_END:
            return keyend;
        case VK_PRIOR:
            return keypageup;
        case VK_NEXT:
            return keypagedown;
        case VK_INSERT:
            return keyinsert;
        case VK_DELETE:
            return keydelete;
        default:
            return 0;
    }
}

LRESULT CALLBACK windowproc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
        case WM_PAINT:
            paint(hwnd);
            return 0;
        case WM_MOUSEMOVE: {
            int x = GET_X_LPARAM(lp), y = GET_Y_LPARAM(lp);
            if (x >= 0 && y >= 0 && x < areawidth && y < areaheight) kit::setpointer(x, y);
            return 0;
        }
        case WM_KEYDOWN:
            // Keys that type a character come again as WM_CHAR, from TranslateMessage.
            if (int code = specialcode(wp)) {
                kit::pressspecial(code);
                return 0;
            }
            break;
        case WM_CHAR:
            if (wp >= 1 && wp <= 255) kit::presskey(static_cast<int>(wp));
            return 0;
        case WM_CLOSE:
            // The core decides: the close flag ends the process or ignores the request.
            closeasked = true;
            return 0;
        case wakemessage:
            return 0;
    }
    return DefWindowProcA(hwnd, msg, wp, lp);
}

// The window class, in Windows' own style: the program's name (kit/identity.h) with its words
// capitalised and joined, then "Window": "my-program" gives "MyProgramWindow".
std::string classname() {
    std::string name;
    bool start = true;
    for (char c : kit::identity().name) {
        bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (!letter) {
            start = true;
            continue;
        }
        name += start && c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
        start = false;
    }
    return (name.empty() ? "Kit" : name) + "Window";
}

std::string open(const char* title, int left, int top, int width, int height) {
    const std::string name = classname();
    HINSTANCE instance = GetModuleHandleA(nullptr);
    WNDCLASSEXA cls{};
    cls.cbSize = sizeof cls;
    cls.lpfnWndProc = windowproc;
    cls.hInstance = instance;
    // The program's icon resource, where it has one (resource 1); else Windows' default.
    cls.hIcon = LoadIconA(instance, MAKEINTRESOURCEA(1));
    cls.hIconSm = static_cast<HICON>(LoadImageA(instance, MAKEINTRESOURCEA(1), IMAGE_ICON,
                                                GetSystemMetrics(SM_CXSMICON),
                                                GetSystemMetrics(SM_CYSMICON), 0));
    cls.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
    cls.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    cls.lpszClassName = name.c_str();
    if (!RegisterClassExA(&cls)) {
        DWORD code = GetLastError();
        if (code != ERROR_CLASS_ALREADY_EXISTS) return systemtext(code);
    }

    // A fixed frame sized so that the client area is exactly the picture.
    const DWORD style = WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
    RECT frame{0, 0, width, height};
    AdjustWindowRectEx(&frame, style, FALSE, 0);
    SetLastError(0);
    HWND hwnd = CreateWindowExA(0, name.c_str(), title, style, left, top, frame.right - frame.left,
                                frame.bottom - frame.top, nullptr, nullptr, instance, nullptr);
    if (!hwnd) {
        DWORD code = GetLastError();
        return code ? systemtext(code) : "The window could not be created.";
    }
    areawidth = width;
    areaheight = height;
    window = hwnd;
    finetimer = timeBeginPeriod(1) == TIMERR_NOERROR;
    ShowWindow(hwnd, SW_SHOWNORMAL);
    UpdateWindow(hwnd);
    return {};
}

// WM_PAINT repaints from what was presented, so the core keeps that picture: no pixel buffer.
void present(const std::uint32_t* pixels, int, int, const kit::Rect* rects, int count) {
    HWND hwnd = window.load();
    onscreen = pixels;
    for (int i = 0; i < count; ++i) {
        RECT r{rects[i].x, rects[i].y, rects[i].x + rects[i].width, rects[i].y + rects[i].height};
        InvalidateRect(hwnd, &r, FALSE);
    }
    UpdateWindow(hwnd);
}

kit::Event wait(int timeoutms, bool) {
    MsgWaitForMultipleObjectsEx(0, nullptr,
                                timeoutms < 0 ? INFINITE : static_cast<DWORD>(timeoutms),
                                QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&m);
        DispatchMessageA(&m);
    }
    bool close = closeasked;
    closeasked = false;
    return close ? kit::Event::close : kit::Event::none;
}

void wake() {
    if (HWND hwnd = window.load()) PostMessageA(hwnd, wakemessage, 0, 0);
}

// The window thread shows the frames, so nothing of the pause has passed yet.
void pause(int ms, std::chrono::steady_clock::time_point) {
    Sleep(ms > 0 ? static_cast<DWORD>(ms) : 0);
}

void close() {
    HWND hwnd = window.exchange(nullptr);
    if (hwnd) DestroyWindow(hwnd);
    onscreen = nullptr;
    if (finetimer) timeEndPeriod(1);
    finetimer = false;
}

const kit::Backend win32{
    "win32",
    true,  // windowthread
    kit::Shows::windowthread,
    open,
    nullptr,  // pixelbuffer
    present,
    wait,
    nullptr,  // takemotion
    wake,
    pause,
    close,
};

}  // namespace

const kit::Backend& kit::win32backend() {
    return win32;
}

// A Windows program has the one window back end.
kit::Backends kit::platformbackends() {
    return {&win32};
}
