// The kit on plain Win32: a window thread of its own shows the picture and records the pointer.

#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include <windows.h>
#include <windowsx.h>

#include <atomic>
#include <cstdint>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "kit/canvas.h"
#include "kit/graphics.h"

namespace {

const char* const classname = "VerletToyWindow";
constexpr UINT_PTR livetimer = 1;
// How often the window looks whether the program has stopped calling delay.
constexpr UINT liveperiod = 40;
// Without a delay for this long, the window shows the picture as it is being drawn.
constexpr ULONGLONG stale = 100;

// What the window shows: a copy of the picture taken at the last delay, or by the timer.
// Lock order: shownlock, then the picture's lock (inside copypicture).
std::mutex shownlock;
std::vector<std::uint32_t> shown;
int shownwidth = 0;
int shownheight = 0;

std::atomic<HWND> window{nullptr};
std::atomic<int> areawidth{0};
std::atomic<int> areaheight{0};
std::atomic<bool> closeends{true};
std::atomic<ULONGLONG> lastdelay{0};

struct Opening {
    int width;
    int height;
    std::string title;
    int left;
    int top;
};

std::string systemtext(DWORD code) {
    char* text = nullptr;
    DWORD n = FormatMessageA(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, 0, reinterpret_cast<char*>(&text), 0, nullptr);
    std::string s = n ? std::string(text, n) : "Windows error " + std::to_string(code) + ".";
    LocalFree(text);
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r' || s.back() == ' ')) s.pop_back();
    return s;
}

// Copies the picture as it stands into what the window shows.
void snapshot() {
    std::lock_guard<std::mutex> hold(shownlock);
    kit::copypicture(shown);
}

void paint(HWND hwnd) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    {
        std::lock_guard<std::mutex> hold(shownlock);
        if (!shown.empty()) {
            BITMAPINFO info{};
            info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
            info.bmiHeader.biWidth = shownwidth;
            // Negative height: row 0 is the top row, as in the picture.
            info.bmiHeader.biHeight = -shownheight;
            info.bmiHeader.biPlanes = 1;
            info.bmiHeader.biBitCount = 32;
            info.bmiHeader.biCompression = BI_RGB;
            // 0x00RRGGBB in memory is B, G, R, 0: the byte order of a 32-bit DIB.
            SetDIBitsToDevice(dc, 0, 0, shownwidth, shownheight, 0, 0, 0, shownheight, shown.data(),
                              &info, DIB_RGB_COLORS);
        }
    }
    EndPaint(hwnd, &ps);
}

// A program that draws without pausing still gets its picture on screen.
void showlive(HWND hwnd) {
    if (GetTickCount64() - lastdelay.load() <= stale) return;
    snapshot();
    InvalidateRect(hwnd, nullptr, FALSE);
}

void recordpointer(int x, int y) {
    if (x >= 0 && y >= 0 && x < areawidth.load() && y < areaheight.load()) kit::setpointer(x, y);
}

LRESULT CALLBACK windowproc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
        case WM_PAINT:
            paint(hwnd);
            return 0;
        case WM_TIMER:
            if (wp == livetimer) showlive(hwnd);
            return 0;
        case WM_MOUSEMOVE:
            recordpointer(GET_X_LPARAM(lp), GET_Y_LPARAM(lp));
            return 0;
        case WM_CLOSE:
            if (!closeends.load()) return 0;
            // At once, wherever the drawing thread is: no destructors or exit handlers run
            // against a program that is still drawing.
            TerminateProcess(GetCurrentProcess(), 0);
            ExitProcess(0);
    }
    return DefWindowProcA(hwnd, msg, wp, lp);
}

// Returns the reason the window could not be opened, or an empty string once it is up.
std::string openwindow(const Opening& o) {
    HINSTANCE instance = GetModuleHandleA(nullptr);
    WNDCLASSEXA cls{};
    cls.cbSize = sizeof cls;
    cls.lpfnWndProc = windowproc;
    cls.hInstance = instance;
    cls.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
    cls.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    cls.lpszClassName = classname;
    if (!RegisterClassExA(&cls)) {
        DWORD code = GetLastError();
        if (code != ERROR_CLASS_ALREADY_EXISTS) return systemtext(code);
    }

    // A fixed frame sized so that the client area is exactly the picture.
    const DWORD style = WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
    RECT frame{0, 0, o.width, o.height};
    AdjustWindowRectEx(&frame, style, FALSE, 0);
    SetLastError(0);
    HWND hwnd = CreateWindowExA(0, classname, o.title.c_str(), style, o.left, o.top,
                                frame.right - frame.left, frame.bottom - frame.top, nullptr,
                                nullptr, instance, nullptr);
    if (!hwnd) {
        DWORD code = GetLastError();
        return code ? systemtext(code) : "The window could not be created.";
    }

    // The picture opens only with a window, so that drawing without one is reported.
    kit::openpicture(o.width, o.height);
    {
        std::lock_guard<std::mutex> hold(shownlock);
        shownwidth = o.width;
        shownheight = o.height;
        kit::copypicture(shown);
    }
    areawidth = o.width;
    areaheight = o.height;
    window = hwnd;
    SetTimer(hwnd, livetimer, liveperiod, nullptr);
    ShowWindow(hwnd, SW_SHOWNORMAL);
    UpdateWindow(hwnd);
    return {};
}

void windowthread(Opening o, std::promise<std::string> opened) {
    std::string failure = openwindow(o);
    const bool up = failure.empty();
    opened.set_value(std::move(failure));
    if (!up) return;
    MSG m;
    while (GetMessageA(&m, nullptr, 0, 0) > 0) {
        TranslateMessage(&m);
        DispatchMessageA(&m);
    }
}

}  // namespace

int initwindow(int width, int height, const char* title, int left, int top, bool dbflag,
               bool closeflag) {
    (void)dbflag;  // The window always shows a finished copy, so there is nothing to switch.
    closeends = closeflag;
    std::promise<std::string> opened;
    std::future<std::string> result = opened.get_future();
    std::thread(windowthread, Opening{width, height, title ? title : "Windows BGI", left, top},
                std::move(opened))
        .detach();
    std::string failure = result.get();
    if (!failure.empty()) {
        kit::reporterror(failure.c_str());
        return -1;
    }
    return 0;
}

void cleardevice() {
    kit::drawclear();
}

void line(int x1, int y1, int x2, int y2) {
    kit::drawline(x1, y1, x2, y2);
}

void circle(int x, int y, int radius) {
    kit::drawcircle(x, y, radius);
}

// The window shows the picture as it stands now until the next delay.
void delay(int ms) {
    snapshot();
    lastdelay = GetTickCount64();
    if (HWND hwnd = window.load()) InvalidateRect(hwnd, nullptr, FALSE);
    Sleep(ms > 0 ? static_cast<DWORD>(ms) : 0);
}

int mousex() {
    return kit::pointerx();
}

int mousey() {
    return kit::pointery();
}
