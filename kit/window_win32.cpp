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
#include <vector>

#include "kit/backend.h"
#include "kit/identity.h"
#include "kit/keycodes.h"
#include "kit/keys.h"
#include "kit/pointer.h"
#include "kit/scaling.h"
#include "kit/windowevents.h"
#include "kit/zoom.h"
#include "shared/systemtext.h"

namespace {

constexpr UINT wakemessage = WM_APP + 1;

// The window's style and place before F11 filled the screen, to go back to.
struct Windowed {
    bool full = false;
    LONG style = 0;
    RECT place{};
};

// Everything the Win32 window keeps, in one place.
struct Win32 {
    std::atomic<HWND> window{nullptr};
    int areawidth = 0;
    int areaheight = 0;
    // What the window shows, as the core last presented it; read only on the window thread.
    const std::uint32_t* onscreen = nullptr;
    bool closeasked = false;
    // How the client area shows the picture: larger under a zoom or on a full screen (F11). It
    // follows WM_SIZE; only the window thread uses it.
    kit::View view;
    // A view other than the picture's own is drawn here, the client area's pixels, and painted
    // from here; `whole` asks the next present to draw all of it, margins and walls too.
    std::vector<std::uint32_t> area;
    bool whole = false;
    // Set by WM_SIZE: the core must present the whole picture again in the new view.
    bool resized = false;
    // Set by an Esc that left full screen, whose character then comes to nothing.
    bool escapetaken = false;
    Windowed windowed;
    // Windows sleeps in whole ticks of the system timer, 15.6 ms unless someone asks for finer
    // ones: a 10 ms delay would last 15.6 ms.
    bool finetimer = false;
};
Win32 win32;

// A 32-bit DIB of across x down pixels, row 0 at the top as in the picture: 0x00RRGGBB in
// memory is B, G, R, 0, the DIB's own byte order.
BITMAPINFO dib(int across, int down) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = across;
    info.bmiHeader.biHeight = -down;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    return info;
}

// The paint's clipping keeps the copy to the parts that were invalidated.
void paint(HWND hwnd) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    const kit::View& v = win32.view;
    if (win32.onscreen && v.plain(win32.areawidth, win32.areaheight)) {
        BITMAPINFO info = dib(win32.areawidth, win32.areaheight);
        SetDIBitsToDevice(dc, 0, 0, win32.areawidth, win32.areaheight, 0, 0, 0, win32.areaheight,
                          win32.onscreen, &info, DIB_RGB_COLORS);
    } else if (win32.onscreen && !win32.area.empty()) {
        BITMAPINFO info = dib(v.across, v.down);
        SetDIBitsToDevice(dc, 0, 0, v.across, v.down, 0, 0, 0, v.down, win32.area.data(), &info,
                          DIB_RGB_COLORS);
    }
    EndPaint(hwnd, &ps);
}

// The special keys the program may read, by their virtual keys, which are the keypad's too when
// Num Lock is off. F11 is the window's own and never reaches the program.
constexpr kit::SpecialKey<WPARAM> specialkeys[] = {
    {VK_UP, VK_UP, keyup},
    {VK_DOWN, VK_DOWN, keydown},
    {VK_LEFT, VK_LEFT, keyleft},
    {VK_RIGHT, VK_RIGHT, keyright},
    {VK_HOME, VK_HOME, keyhome},
    {VK_END, VK_END, keyend},
    {VK_PRIOR, VK_PRIOR, keypageup},
    {VK_NEXT, VK_NEXT, keypagedown},
    {VK_INSERT, VK_INSERT, keyinsert},
    {VK_DELETE, VK_DELETE, keydelete},
};

// F11: the window fills its monitor without a frame, or goes back to its style and place.
void togglefullscreen(HWND hwnd) {
    if (!win32.windowed.full) {
        MONITORINFO monitor{};
        monitor.cbSize = sizeof monitor;
        if (!GetMonitorInfoA(MonitorFromWindow(hwnd, MONITOR_DEFAULTTONEAREST), &monitor)) return;
        const RECT& m = monitor.rcMonitor;
        // Never smaller than the window shows it, under a zoom the work area could not tell.
        kit::View full =
            kit::fillview(win32.areawidth, win32.areaheight, m.right - m.left, m.bottom - m.top);
        if (full.scale < win32.view.scale) return;
        win32.windowed.style = GetWindowLongA(hwnd, GWL_STYLE);
        GetWindowRect(hwnd, &win32.windowed.place);
        win32.windowed.full = true;
        SetWindowLongA(hwnd, GWL_STYLE, WS_POPUP | WS_VISIBLE);
        SetWindowPos(hwnd, HWND_TOP, m.left, m.top, m.right - m.left, m.bottom - m.top,
                     SWP_FRAMECHANGED | SWP_NOOWNERZORDER);
    } else {
        win32.windowed.full = false;
        SetWindowLongA(hwnd, GWL_STYLE, win32.windowed.style);
        const RECT& r = win32.windowed.place;
        SetWindowPos(hwnd, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                     SWP_FRAMECHANGED | SWP_NOOWNERZORDER | SWP_NOZORDER);
    }
}

// The client area is now across x down: the view fills it as far as the picture's shape allows,
// and the core is asked for the whole picture again. A minimised window keeps its view.
void resize(int across, int down) {
    kit::View v = kit::fillview(win32.areawidth, win32.areaheight, across, down);
    const kit::View& was = win32.view;
    if (!(v.scale > 0) || (v.scale == was.scale && v.left == was.left && v.top == was.top &&
                           v.across == was.across && v.down == was.down))
        return;
    win32.view = v;
    if (v.plain(win32.areawidth, win32.areaheight)) {
        std::vector<std::uint32_t>().swap(win32.area);
    } else {
        // Black until the core presents the picture in it.
        win32.area.assign(static_cast<std::size_t>(v.across) * v.down, 0);
        win32.whole = true;
    }
    win32.resized = true;
}

LRESULT CALLBACK windowproc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
        case WM_PAINT:
            paint(hwnd);
            return 0;
        case WM_SIZE:
            resize(LOWORD(lp), HIWORD(lp));
            return 0;
        case WM_MOUSEMOVE: {
            // Scaled, places count in picture pixels; the margins are no place in the picture.
            int x = win32.view.picturex(GET_X_LPARAM(lp)),
                y = win32.view.picturey(GET_Y_LPARAM(lp));
            if (x >= 0 && y >= 0 && x < win32.areawidth && y < win32.areaheight)
                kit::setpointer(x, y);
            return 0;
        }
        case WM_KEYDOWN:
            // F11 is the window's own, and a held F11 toggles once. Esc in full screen leaves it
            // and never reaches the program, not even as the character it types.
            if (wp == VK_F11 || (wp == VK_ESCAPE && win32.windowed.full)) {
                if (wp == VK_ESCAPE) win32.escapetaken = true;
                if (!(lp & (1L << 30))) togglefullscreen(hwnd);
                return 0;
            }
            // Keys that type a character come again as WM_CHAR, from TranslateMessage.
            if (int code = kit::specialcode(wp, specialkeys)) {
                kit::pressspecial(code);
                return 0;
            }
            break;
        case WM_CHAR:
            if (wp == 27 && win32.escapetaken) {
                win32.escapetaken = false;
                return 0;
            }
            if (wp >= 1 && wp <= 255) kit::presskey(static_cast<int>(wp));
            return 0;
        case WM_CLOSE:
            // The core decides: the close flag ends the process or ignores the request.
            win32.closeasked = true;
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

    // A fixed frame sized so that the client area is exactly the picture, zoomed.
    const DWORD style = WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
    // The largest zoom up to the one asked whose window, frame and all, fits the work area.
    RECT work{0, 0, 0, 0}, border{0, 0, 0, 0};
    AdjustWindowRectEx(&border, style, FALSE, 0);
    const int zoom =
        SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0)
            ? kit::fitzoom(width, height, work.right - work.left - (border.right - border.left),
                           work.bottom - work.top - (border.bottom - border.top))
            : kit::fitzoom(width, height, width * kit::zoomfactor(), height * kit::zoomfactor());
    // Before the window exists: creating it sends the first WM_SIZE.
    win32.areawidth = width;
    win32.areaheight = height;
    win32.view = kit::View{1, 0, 0, width, height};
    std::vector<std::uint32_t>().swap(win32.area);
    resize(width * zoom, height * zoom);
    win32.resized = false;
    win32.windowed = Windowed{};
    RECT frame{0, 0, width * zoom, height * zoom};
    AdjustWindowRectEx(&frame, style, FALSE, 0);
    SetLastError(0);
    HWND hwnd = CreateWindowExA(0, name.c_str(), title, style, left, top, frame.right - frame.left,
                                frame.bottom - frame.top, nullptr, nullptr, instance, nullptr);
    if (!hwnd) {
        DWORD code = GetLastError();
        return code ? systemtext(code) : "The window could not be created.";
    }
    win32.window = hwnd;
    win32.finetimer = timeBeginPeriod(1) == TIMERR_NOERROR;
    ShowWindow(hwnd, SW_SHOWNORMAL);
    UpdateWindow(hwnd);
    return {};
}

// The view's pixels: the picture's own black and white, and a grey wall.
constexpr kit::Inks inks{0xFFFFFF, 0, 0x606060};

// Draws the rectangles of the picture into the area, as the view shows them: at a whole scale
// each picture pixel a square, at any other the frame's shapes drawn again; all of it, margins
// and walls too, after the view changed. The rectangles of the area to paint again come back.
std::vector<kit::Rect> drawarea(const std::uint32_t* pixels, const kit::Rect* rects, int count) {
    const kit::View& v = win32.view;
    const kit::Rect all{0, 0, win32.areawidth, win32.areaheight};
    const kit::Rect area{0, 0, v.across, v.down};
    const bool everything = win32.whole;
    win32.whole = false;
    if (everything) {
        rects = &all;
        count = 1;
    }
    std::uint32_t* out = win32.area.data();
    if (v.whole()) {
        if (everything)
            kit::drawview(kit::Shapes{}, pixels, win32.areawidth, win32.areaheight, v, out,
                          v.across, area, inks);
        for (int i = 0; i < count; ++i)
            kit::scalerect(pixels, win32.areawidth, rects[i], v, out, 0);
    } else {
        const kit::Shapes& shapes = kit::presentedshapes();
        for (int i = 0; i < count; ++i)
            kit::drawview(shapes, pixels, win32.areawidth, win32.areaheight, v, out, v.across,
                          everything ? area : v.onarea(rects[i]), inks);
    }
    if (everything) return {area};
    std::vector<kit::Rect> shown;
    for (int i = 0; i < count; ++i) shown.push_back(v.onarea(rects[i]));
    return shown;
}

// WM_PAINT repaints from what was presented, so the core keeps that picture: no pixel buffer.
// A larger view is drawn here, within the present, while the frame's shapes are at hand.
void present(const std::uint32_t* pixels, int, int, const kit::Rect* rects, int count) {
    HWND hwnd = win32.window.load();
    win32.onscreen = pixels;
    if (win32.view.plain(win32.areawidth, win32.areaheight)) {
        for (int i = 0; i < count; ++i) {
            RECT r{rects[i].x, rects[i].y, rects[i].x + rects[i].width,
                   rects[i].y + rects[i].height};
            InvalidateRect(hwnd, &r, FALSE);
        }
    } else {
        for (const kit::Rect& a : drawarea(pixels, rects, count)) {
            RECT r{a.x, a.y, a.x + a.width, a.y + a.height};
            InvalidateRect(hwnd, &r, FALSE);
        }
    }
    UpdateWindow(hwnd);
}

kit::Event wait(int timeoutms, bool) {
    // A new size that a close request held back is told at once.
    if (!win32.resized)
        MsgWaitForMultipleObjectsEx(0, nullptr,
                                    timeoutms < 0 ? INFINITE : static_cast<DWORD>(timeoutms),
                                    QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&m);
        DispatchMessageA(&m);
    }
    kit::Asked asked;
    asked.close = win32.closeasked;
    asked.uncovered = win32.resized;
    win32.closeasked = false;
    // The core acts on a close request first; the new size waits for the next wait.
    win32.resized = asked.close && win32.resized;
    return asked.event();
}

// The title is UTF-8, as every title the kit is given.
void retitle(const char* title) {
    HWND hwnd = win32.window.load();
    int length = MultiByteToWideChar(CP_UTF8, 0, title, -1, nullptr, 0);
    if (!hwnd || length <= 0) return;
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, title, -1, wide.data(), length);
    SetWindowTextW(hwnd, wide.c_str());
}

void wake() {
    if (HWND hwnd = win32.window.load()) PostMessageA(hwnd, wakemessage, 0, 0);
}

// The window thread shows the frames, so nothing of the pause has passed yet.
void pause(int ms, std::chrono::steady_clock::time_point) {
    Sleep(ms > 0 ? static_cast<DWORD>(ms) : 0);
}

void close() {
    HWND hwnd = win32.window.exchange(nullptr);
    if (hwnd) DestroyWindow(hwnd);
    win32.onscreen = nullptr;
    std::vector<std::uint32_t>().swap(win32.area);
    if (win32.finetimer) timeEndPeriod(1);
    win32.finetimer = false;
}

const kit::Backend backend{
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
    retitle,
};

}  // namespace

const kit::Backend& kit::win32backend() {
    return backend;
}

// A Windows program has the one window back end.
kit::Backends kit::platformbackends() {
    return {&backend};
}
