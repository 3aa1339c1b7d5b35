#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "kit/canvas.h"
#include "kit/graphics.h"

#ifdef __linux__
#include <sys/prctl.h>
#endif

// The desktop window on SDL. The program draws on the shared picture from its own thread; a
// window thread of the kit's owns everything SDL, keeps the window painted, records the pointer
// and ends the process when the window is closed.
namespace {

using Clock = std::chrono::steady_clock;

// The window thread wakes this often to pump events even when nothing was drawn.
constexpr auto tick = std::chrono::milliseconds(5);
// After this long without a delay the live picture is shown, so a program that draws and then
// waits in some other way still gets its drawing on screen.
constexpr auto stale = std::chrono::milliseconds(100);

enum class Phase { starting, up, failed };

// Everything the drawing thread and the window thread share besides the picture itself.
struct Shared {
    std::mutex lock;
    std::condition_variable wake;
    Phase phase = Phase::starting;
    std::string error;
    bool stop = false;
    // The picture as it stood at the latest delay, and how many snapshots were taken.
    std::vector<std::uint32_t> snapshot;
    unsigned long snapshots = 0;
    Clock::time_point lastdelay;
    // Drawing calls so far, so the window thread knows when the live picture changed.
    unsigned long drawn = 0;
    unsigned long drawnatsnapshot = 0;
};

Shared shared;
std::thread windowthread;

void notedrawing() {
    std::lock_guard<std::mutex> hold(shared.lock);
    ++shared.drawn;
}

// Only real displays count: SDL falls back to drivers that draw nowhere when none opens.
bool realdisplay(const char* driver) {
    const char* real[] = {"x11", "wayland", "windows", "cocoa"};
    if (!driver) return false;
    for (const char* name : real)
        if (std::strcmp(driver, name) == 0) return true;
    return false;
}

// Starts SDL's video on the display the environment names. Left to itself, SDL also tries
// Wayland where there is none, whose library then prints its own complaint, and even the
// console's graphics; a driver the user names is taken as it is.
bool startvideo() {
#if defined(__linux__)
    if (!SDL_getenv("SDL_VIDEODRIVER")) {
        const char* candidates[][2] = {{"DISPLAY", "x11"}, {"WAYLAND_DISPLAY", "wayland"}};
        bool tried = false;
        for (auto [variable, driver] : candidates) {
            const char* value = SDL_getenv(variable);
            if (!value || !*value) continue;
            tried = true;
            SDL_SetHint(SDL_HINT_VIDEODRIVER, driver);
            if (SDL_Init(SDL_INIT_VIDEO) == 0) return true;
        }
        if (!tried) SDL_SetError("no display");
        return false;
    }
#endif
    return SDL_Init(SDL_INIT_VIDEO) == 0;
}

// One motion on the border of the drawing area followed at once by the pointer leaving is the
// window system's clamped copy of the leaving position, not a place the pointer had inside.
bool leavingmotion(const SDL_MouseMotionEvent& m, int width, int height) {
    bool border = m.x == 0 || m.y == 0 || m.x == width - 1 || m.y == height - 1;
    if (!border) return false;
    SDL_Event next;
    if (SDL_PeepEvents(&next, 1, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) != 1) return false;
    return next.type == SDL_WINDOWEVENT && next.window.event == SDL_WINDOWEVENT_LEAVE;
}

class Window {
public:
    Window(SDL_Window* window, int width, int height) : win(window), w(width), h(height) {}

    // Copies pixels (width x height, 0x00RRGGBB) into the window surface and shows it.
    void present(const std::vector<std::uint32_t>& pixels) {
        SDL_Surface* surface = SDL_GetWindowSurface(win);
        if (!surface) return;
        int cols = std::min(w, surface->w);
        int rows = std::min(h, surface->h);
        if (pixels.size() < static_cast<std::size_t>(w) * h || cols <= 0 || rows <= 0) return;
        if (surface->format->format == SDL_PIXELFORMAT_RGB888) {
            if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return;
            auto* out = static_cast<unsigned char*>(surface->pixels);
            for (int y = 0; y < rows; ++y)
                std::memcpy(out + static_cast<std::size_t>(y) * surface->pitch,
                            pixels.data() + static_cast<std::size_t>(y) * w,
                            static_cast<std::size_t>(cols) * sizeof(std::uint32_t));
            if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
        } else {
            // SDL only reads through this wrapper, so dropping const is safe.
            SDL_Surface* from = SDL_CreateRGBSurfaceWithFormatFrom(
                const_cast<std::uint32_t*>(pixels.data()), w, h, 32, w * 4, SDL_PIXELFORMAT_RGB888);
            if (!from) return;
            SDL_BlitSurface(from, nullptr, surface, nullptr);
            SDL_FreeSurface(from);
        }
        SDL_UpdateWindowSurface(win);
    }

    // The surface keeps what was last shown, so an uncovered window only needs showing again.
    void refresh() {
        if (SDL_GetWindowSurface(win)) SDL_UpdateWindowSurface(win);
    }

    void handle(const SDL_Event& e) {
        switch (e.type) {
            case SDL_QUIT:
                close();
                break;
            case SDL_WINDOWEVENT:
                if (e.window.event == SDL_WINDOWEVENT_CLOSE) close();
                if (e.window.event == SDL_WINDOWEVENT_EXPOSED) refresh();
                break;
            case SDL_MOUSEMOTION: {
                const SDL_MouseMotionEvent& m = e.motion;
                bool inside = m.x >= 0 && m.y >= 0 && m.x < w && m.y < h;
                if (inside && !leavingmotion(m, w, h)) kit::setpointer(m.x, m.y);
                break;
            }
            default:
                break;
        }
    }

private:
    // Closing ends the process at once, wherever the drawing thread is; no destructor may run
    // under it, so this skips them all.
    [[noreturn]] static void close() { std::_Exit(0); }

    SDL_Window* win;
    int w;
    int h;
};

void fail(const std::string& reason) {
    std::lock_guard<std::mutex> hold(shared.lock);
    shared.phase = Phase::failed;
    shared.error = reason.empty() ? "no display" : reason;
    shared.wake.notify_all();
}

void serve(Window& window, int width, int height) {
    std::vector<std::uint32_t> shown(static_cast<std::size_t>(width) * height, 0);
    unsigned long shownsnapshots = 0;
    unsigned long showndrawn = 0;
    auto lastlive = Clock::now();
    for (;;) {
        bool fresh = false;
        bool live = false;
        {
            std::unique_lock<std::mutex> hold(shared.lock);
            shared.wake.wait_for(hold, tick,
                                 [&] { return shared.stop || shared.snapshots != shownsnapshots; });
            if (shared.stop) return;
            auto now = Clock::now();
            if (shared.snapshots != shownsnapshots) {
                // Swapping hands the old buffer back for the next snapshot: no copy, no
                // allocation.
                shown.swap(shared.snapshot);
                shownsnapshots = shared.snapshots;
                showndrawn = shared.drawnatsnapshot;
                fresh = true;
            } else if (now - shared.lastdelay > stale && shared.drawn != showndrawn &&
                       now - lastlive >= tick) {
                showndrawn = shared.drawn;
                lastlive = now;
                live = true;
            }
        }
        SDL_Event e;
        while (SDL_PollEvent(&e)) window.handle(e);
        if (live) live = kit::copypicture(shown);
        if (fresh || live) window.present(shown);
    }
}

void run(std::string title, int width, int height, int left, int top) {
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    if (!startvideo()) {
        fail(SDL_GetError());
        return;
    }
    if (!realdisplay(SDL_GetCurrentVideoDriver())) {
        SDL_Quit();
        fail("no display");
        return;
    }
    SDL_Window* win = SDL_CreateWindow(title.c_str(), left, top, width, height, SDL_WINDOW_HIDDEN);
    if (!win) {
        fail(SDL_GetError());
        SDL_Quit();
        return;
    }
    SDL_ShowWindow(win);
    // SDL places the drawing area, but the caller gave the outer corner: once a window manager
    // has framed the window, step past the frame.
    int bordertop = 0, borderleft = 0;
    if (SDL_GetWindowBordersSize(win, &bordertop, &borderleft, nullptr, nullptr) == 0 &&
        (bordertop || borderleft))
        SDL_SetWindowPosition(win, left + borderleft, top + bordertop);
    Window window(win, width, height);
    window.present(std::vector<std::uint32_t>(static_cast<std::size_t>(width) * height, 0));
    {
        std::lock_guard<std::mutex> hold(shared.lock);
        shared.phase = Phase::up;
        shared.lastdelay = Clock::now();
        shared.wake.notify_all();
    }
    serve(window, width, height);
    SDL_DestroyWindow(win);
    SDL_Quit();
}

// A program that returns from main runs static destructors; the window thread must be gone
// before the picture and the shared state are destroyed.
void stopwindow() {
    {
        std::lock_guard<std::mutex> hold(shared.lock);
        shared.stop = true;
        shared.wake.notify_all();
    }
    if (windowthread.joinable()) windowthread.join();
}

}  // namespace

int initwindow(int width, int height, const char* title, int left, int top, bool, bool) {
    if (windowthread.joinable()) {
        kit::reporterror("a window is already open");
        return -1;
    }
    if (width <= 0 || height <= 0) {
        kit::reporterror("the window needs a positive width and height");
        return -1;
    }
    windowthread = std::thread(run, std::string(title ? title : ""), width, height, left, top);
    std::unique_lock<std::mutex> hold(shared.lock);
    shared.wake.wait(hold, [] { return shared.phase != Phase::starting; });
    if (shared.phase == Phase::failed) {
        std::string reason = shared.error;
        shared.phase = Phase::starting;
        hold.unlock();
        windowthread.join();
        kit::reporterror(reason.c_str());
        return -1;
    }
    hold.unlock();
    kit::openpicture(width, height);
    std::atexit(stopwindow);
    return 0;
}

void cleardevice() {
    kit::drawclear();
    notedrawing();
}

void line(int x1, int y1, int x2, int y2) {
    kit::drawline(x1, y1, x2, y2);
    notedrawing();
}

void circle(int x, int y, int radius) {
    kit::drawcircle(x, y, radius);
    notedrawing();
}

// The window shows the picture as it stands now until the next delay, so a frame that is
// cleared but not yet drawn never reaches the screen.
void delay(int ms) {
    bool taken;
    {
        std::lock_guard<std::mutex> hold(shared.lock);
        taken = kit::copypicture(shared.snapshot);
        if (taken) {
            ++shared.snapshots;
            shared.lastdelay = Clock::now();
            shared.drawnatsnapshot = shared.drawn;
        }
    }
    if (taken) shared.wake.notify_all();
#ifdef __linux__
    // The kernel may end a sleep up to the thread's timer slack late, a few percent of a 10 ms
    // pause; the program's frames should come as close to on time as the kernel allows.
    thread_local bool tight = prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL) == 0;
    static_cast<void>(tight);
#endif
    if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

int mousex() {
    return kit::pointerx();
}

int mousey() {
    return kit::pointery();
}
