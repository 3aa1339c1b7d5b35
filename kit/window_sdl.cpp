#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XInput2.h>
#include <X11/extensions/XShm.h>
#include <dlfcn.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <strings.h>
#include <sys/eventfd.h>
#include <sys/prctl.h>
#include <sys/shm.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "kit/backend.h"
#include "kit/identity.h"

// The desktop window on SDL, on an X or a Wayland display. The core's window thread makes
// every SDL call here but wake's. On X it sleeps in poll on the display's connection and an
// eventfd that wake writes, until an event, a frame or the core's deadline; elsewhere it sleeps
// in SDL_WaitEvent, and wake pushes an event. Xlib is called directly to choose a visual SDL can
// draw on, to catch a lost display, to find the connection to poll, and for the shared-memory
// picture below, whose connection also brings the pointer's motion.
namespace {

SDL_Window* window = nullptr;
Uint32 wakeevent = static_cast<Uint32>(-1);
int areawidth = 0;
int areaheight = 0;
// The X window, once there is one: errors naming it mean another program destroyed it.
unsigned long xwindow = 0;
// A 32-bit visual may be shown through a compositor, which reads the top byte as opacity.
bool opaquebyte = false;
std::string displayname;
// The X connection the window's events come on, when the window thread polls it itself, and the
// eventfd that wakes that poll. SDL's own wake is a message through the X server, which the
// program's thread would pay for at every frame; the eventfd is one write. It stays open until
// the process ends, since wake may come from any thread at any time.
Display* xdisplay = nullptr;
int xfd = -1;
std::atomic<int> wakefd{-1};

// On X, the picture the window shows: shared memory of its own, put on the window over a second
// connection. SDL's own put waits for the server after every frame, a second sleep and wake per
// frame; here the server's word that it has read a put comes on the second connection and is
// looked for only before the memory is written again, a frame later, when it has long arrived.
// The pointer's motion comes on that connection too, not on SDL's: the program's thread puts
// its frames and takes the motion between its pauses, so neither wakes the window thread, which
// takes the motion itself only while the program does not pause. sharedlock keeps the two
// threads' use of the connection in turn.
struct Shared {
    Display* display = nullptr;
    XShmSegmentInfo segment{};
    XImage* image = nullptr;
    GC gc = nullptr;
    int completion = 0;
    // Puts whose completion has not been read yet.
    int outstanding = 0;
    // Set by an X error on the connection while it is being set up.
    bool failed = false;
    // Whether the pointer's motion comes on this connection instead of SDL's.
    bool motion = false;
};
Shared shared;
std::mutex sharedlock;

// A write to a server that has just gone raises SIGPIPE on the writing thread, which would kill
// the program before Xlib reports the lost connection. The window thread holds the signal for
// good; the program's thread holds it only while it talks to the server, so its own writes
// elsewhere behave as they always do.
class HoldPipe {
public:
    HoldPipe() {
        sigset_t pipe;
        sigemptyset(&pipe);
        sigaddset(&pipe, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &pipe, &before);
    }
    ~HoldPipe() { pthread_sigmask(SIG_SETMASK, &before, nullptr); }
    HoldPipe(const HoldPipe&) = delete;
    HoldPipe& operator=(const HoldPipe&) = delete;

private:
    sigset_t before;
};

// Only real displays count: SDL falls back to drivers that draw nowhere when none opens.
bool realdisplay(const char* driver) {
    const char* real[] = {"x11", "wayland"};
    if (!driver) return false;
    for (const char* name : real)
        if (std::strcmp(driver, name) == 0) return true;
    return false;
}

// Xlib calls this when the connection to the server breaks, on whichever thread noticed, and
// would end the process itself if this returned; the kit ends it first, with the reason.
int ioerror(Display*) {
    kit::lostdisplay("the connection to the display " + displayname + " was lost");
}

// Xlib's default handler ends the process on any error. Errors on our window mean it was
// destroyed under us; others (SDL asking for things a server may lack) are not fatal.
int xerror(Display* d, XErrorEvent* e) {
    if (shared.display && d == shared.display && !shared.image) shared.failed = true;
    if (xwindow && e->resourceid == xwindow &&
        (e->error_code == BadWindow || e->error_code == BadDrawable))
        kit::lostdisplay("the window was destroyed by another program");
    return 0;
}

bool truecolour(const XVisualInfo& v) {
    return v.c_class == TrueColor && (v.depth == 24 || v.depth == 32) && v.red_mask == 0xFF0000 &&
           v.green_mask == 0xFF00 && v.blue_mask == 0xFF;
}

// Looks at the X display before SDL does: SDL draws only on a visual of the screen's default
// depth, and has no pixel format for 30-bit or 8-bit screens. Such screens usually offer a
// 24- or 32-bit true-colour visual too, which the window then uses. Returns the reason the
// display cannot be used, or an empty string.
std::string preparex(Display* d, const char* name) {
    int screen = DefaultScreen(d);
    XVisualInfo want{};
    want.screen = screen;
    int count = 0;
    XVisualInfo* all = XGetVisualInfo(d, VisualScreenMask, &want, &count);
    VisualID defaultid = XVisualIDFromVisual(DefaultVisual(d, screen));
    int depth = DefaultDepth(d, screen);
    const XVisualInfo* chosen = nullptr;
    for (int i = 0; i < count; ++i)
        if (all[i].visualid == defaultid && truecolour(all[i])) chosen = &all[i];
    for (int bits : {24, 32})
        for (int i = 0; i < count && !chosen; ++i)
            if (all[i].depth == bits && truecolour(all[i])) chosen = &all[i];
    std::string failure;
    if (!chosen)
        failure =
            "the screen of X display " + std::string(name) + " is " + std::to_string(depth) +
            " bits deep and offers no 24- or 32-bit true-colour visual to show the picture on";
    else if (chosen->visualid != defaultid) {
        opaquebyte = chosen->depth == 32;
        SDL_SetHint(SDL_HINT_VIDEO_X11_WINDOW_VISUALID,
                    std::to_string(static_cast<unsigned long>(chosen->visualid)).c_str());
    }
    if (all) XFree(all);
    return failure;
}

// The Wayland library prints its own complaints on standard error, which would come before and
// apart from the kit's one error line; they are kept for that line instead.
std::string waylandsays;
void waylandlog(const char* format, va_list args) {
    char text[512];
    std::vsnprintf(text, sizeof text, format, args);
    std::string line = text;
    while (!line.empty() && (line.back() == '\n' || line.back() == ' ')) line.pop_back();
    if (line.rfind("error: ", 0) == 0) line.erase(0, 7);
    if (!line.empty()) waylandsays = line;
}
void quietwayland() {
    void* library = dlopen("libwayland-client.so.0", RTLD_NOW | RTLD_GLOBAL);
    if (!library) return;
    using Handler = void (*)(const char*, va_list);
    auto sethandler =
        reinterpret_cast<void (*)(Handler)>(dlsym(library, "wl_log_set_handler_client"));
    if (sethandler) sethandler(waylandlog);
}

// Xlib's own handlers end the process with exit, which aborts it while initwindow waits for
// the window thread; ours go in before the first connection opens, preparex's or SDL's, so a
// server that dies during start-up ends the program as one lost later does.
void catchxfailures() {
    XSetErrorHandler(xerror);
    XSetIOErrorHandler(ioerror);
}

// Starts the video driver the user named; when it fails, the reason names the display.
std::string startnamed(const char* driver) {
    bool x11 = strcasecmp(driver, "x11") == 0, wayland = strcasecmp(driver, "wayland") == 0;
    if (wayland) quietwayland();
    if (SDL_Init(SDL_INIT_VIDEO) == 0) return {};
    if (x11)
        return displayname.empty() ? "no X display (DISPLAY is not set)"
                                   : "X display " + displayname + ": " + SDL_GetError();
    if (wayland) {
        // The Wayland library's own default when WAYLAND_DISPLAY is not set.
        const char* name = SDL_getenv("WAYLAND_DISPLAY");
        return "Wayland display " + std::string(name && *name ? name : "wayland-0") + ": " +
               (waylandsays.empty() ? SDL_GetError() : waylandsays);
    }
    return SDL_GetError();
}

// Starts SDL's video on the displays the environment names, X first; the reason names every
// display tried. Left to itself, SDL also tries Wayland where there is none and even the
// console's graphics; a driver the user names is taken as it is.
std::string startvideo() {
    const char* x = SDL_getenv("DISPLAY");
    displayname = x ? x : "";
    catchxfailures();
    if (const char* driver = SDL_getenv("SDL_VIDEODRIVER")) return startnamed(driver);
    std::string reasons;
    auto failed = [&](const std::string& reason) {
        reasons += (reasons.empty() ? "" : "; ") + reason;
    };
    if (x && *x) {
        Display* d = XOpenDisplay(x);
        std::string failure =
            d ? preparex(d, x) : "X display " + std::string(x) + " could not be opened";
        if (failure.empty()) {
            SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
            bool started = SDL_Init(SDL_INIT_VIDEO) == 0;
            // SDL cannot connect once the server has gone; asking the server on this
            // connection then ends the program as a display lost later does.
            if (!started) XSync(d, False);
            XCloseDisplay(d);
            if (started) return {};
            failure = "X display " + std::string(x) + ": " + SDL_GetError();
        } else if (d)
            XCloseDisplay(d);
        failed(failure);
    }
    const char* wayland = SDL_getenv("WAYLAND_DISPLAY");
    if (wayland && *wayland) {
        quietwayland();
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "wayland");
        if (SDL_Init(SDL_INIT_VIDEO) == 0) return {};
        failed("Wayland display " + std::string(wayland) + ": " +
               (waylandsays.empty() ? SDL_GetError() : waylandsays));
    }
    if (reasons.empty()) return "no display (neither DISPLAY nor WAYLAND_DISPLAY is set)";
    return reasons;
}

void catchxerrors() {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
    xwindow = info.info.x11.window;
    // Again: SDL puts an error handler of its own in while it starts.
    catchxfailures();
    if (wakefd.load() < 0) wakefd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (wakefd.load() >= 0) {
        xdisplay = info.info.x11.display;
        xfd = ConnectionNumber(xdisplay);
    }
}

// SDL also asks the input extension for the pointer's motion, on the window and raw on the
// root window, for modes this window never uses; that motion would wake the window thread as
// plain motion did. Every other event asked for stays.
void quietinputmotion(Window w) {
    int opcode = 0, event = 0, error = 0;
    if (!XQueryExtension(xdisplay, "XInputExtension", &opcode, &event, &error)) return;
    int count = 0;
    XIEventMask* masks = XIGetSelectedEvents(xdisplay, w, &count);
    if (!masks) return;
    for (int i = 0; i < count; ++i) {
        bool changed = false;
        for (int type : {XI_Motion, XI_RawMotion})
            if (masks[i].mask_len > type / 8 && XIMaskIsSet(masks[i].mask, type)) {
                XIClearMask(masks[i].mask, type);
                changed = true;
            }
        if (changed) XISelectEvents(xdisplay, w, &masks[i], 1);
    }
    XFree(masks);
}

// Moves the pointer's motion from SDL's connection to the shared one. Any client may ask for a
// window's motion; once SDL's connection no longer asks, its motion stops waking the window
// thread.
void takeovermotion() {
    XWindowAttributes a{};
    if (!XGetWindowAttributes(xdisplay, xwindow, &a)) return;
    XSelectInput(shared.display, xwindow, PointerMotionMask | EnterWindowMask | LeaveWindowMask);
    XSelectInput(xdisplay, xwindow, a.your_event_mask & ~PointerMotionMask);
    quietinputmotion(xwindow);
    quietinputmotion(DefaultRootWindow(xdisplay));
    XFlush(xdisplay);
    XSync(shared.display, False);
    shared.motion = true;
}

void stopshared() {
    if (shared.image) {
        XShmDetach(shared.display, &shared.segment);
        shared.image->data = nullptr;
        XDestroyImage(shared.image);
    }
    if (shared.segment.shmaddr) shmdt(shared.segment.shmaddr);
    if (shared.gc) XFreeGC(shared.display, shared.gc);
    if (shared.display) XCloseDisplay(shared.display);
    shared = Shared{};
}

// Sets up the window's own shared memory, when the server offers it and its pixels are laid out
// as the picture's; otherwise the window shows its frames through SDL's surface.
void startshared(int width, int height) {
    if (!xdisplay || !xwindow) return;
    XWindowAttributes a{};
    if (!XGetWindowAttributes(xdisplay, xwindow, &a)) return;
    shared.display = XOpenDisplay(DisplayString(xdisplay));
    if (!shared.display || !XShmQueryExtension(shared.display)) return stopshared();
    XImage* image = XShmCreateImage(shared.display, a.visual, static_cast<unsigned>(a.depth),
                                    ZPixmap, nullptr, &shared.segment, static_cast<unsigned>(width),
                                    static_cast<unsigned>(height));
    if (!image) return stopshared();
    bool laidout = image->bits_per_pixel == 32 && image->bytes_per_line == width * 4 &&
                   image->red_mask == 0xFF0000 && image->green_mask == 0xFF00 &&
                   image->blue_mask == 0xFF && image->byte_order == LSBFirst;
    shared.segment.shmid =
        laidout ? shmget(IPC_PRIVATE, static_cast<std::size_t>(image->bytes_per_line) * height,
                         IPC_CREAT | 0600)
                : -1;
    void* memory = shared.segment.shmid >= 0 ? shmat(shared.segment.shmid, nullptr, 0) : nullptr;
    if (memory == reinterpret_cast<void*>(-1)) memory = nullptr;
    if (!memory) {
        if (shared.segment.shmid >= 0) shmctl(shared.segment.shmid, IPC_RMID, nullptr);
        XDestroyImage(image);
        return stopshared();
    }
    shared.segment.shmaddr = image->data = static_cast<char*>(memory);
    shared.segment.readOnly = True;
    // A server on another machine cannot attach it; that error comes back by the sync.
    Bool attached = XShmAttach(shared.display, &shared.segment);
    XSync(shared.display, False);
    // The segment goes with the process, however it ends.
    shmctl(shared.segment.shmid, IPC_RMID, nullptr);
    if (!attached || shared.failed) {
        image->data = nullptr;
        XDestroyImage(image);
        shmdt(shared.segment.shmaddr);
        shared.segment.shmaddr = nullptr;
        shared.segment.shmid = -1;
        return stopshared();
    }
    shared.image = image;
    shared.gc = XCreateGC(shared.display, xwindow, 0, nullptr);
    shared.completion = XShmGetEventBase(shared.display) + ShmCompletion;
    takeovermotion();
}

// The places a batch of X events gave the pointer, of which the last counts. A last place on
// the border followed by the pointer leaving is not a place the pointer was, but the window
// system's clamped copy of the leaving position.
struct Trail {
    bool moved = false, before = false;
    int x = 0, y = 0, beforex = 0, beforey = 0;

    void place(int nx, int ny) {
        before = moved;
        beforex = x;
        beforey = y;
        moved = true;
        x = nx;
        y = ny;
    }
    void leave() {
        if (moved && (x == 0 || y == 0 || x == areawidth - 1 || y == areaheight - 1)) {
            moved = before;
            x = beforex;
            y = beforey;
        }
        before = false;
    }
    void settle() const {
        if (moved && x >= 0 && y >= 0 && x < areawidth && y < areaheight) kit::setpointer(x, y);
    }
};

// Handles every event the shared connection has queued: the server's word that it has read a
// put, and the pointer's places.
void drainshared() {
    XEvent e;
    Trail trail;
    while (XEventsQueued(shared.display, QueuedAlready) > 0) {
        XNextEvent(shared.display, &e);
        if (e.type == shared.completion) {
            if (shared.outstanding > 0) --shared.outstanding;
        } else if (e.type == MotionNotify && e.xmotion.window == xwindow) {
            trail.place(e.xmotion.x, e.xmotion.y);
        } else if (e.type == EnterNotify && e.xcrossing.window == xwindow) {
            // Entering, the window under a pointer that has not moved yet included, is a place.
            trail.place(e.xcrossing.x, e.xcrossing.y);
        } else if (e.type == LeaveNotify && e.xcrossing.window == xwindow) {
            trail.leave();
        }
    }
    trail.settle();
}

// Reads what the shared connection has brought, without waiting or writing; holds sharedlock.
// False when it brought nothing.
bool readshared() {
    if (XEventsQueued(shared.display, QueuedAfterReading) == 0) return false;
    drainshared();
    return true;
}

// Waits until the server has read every put so far, so the memory may be written again. By the
// next frame its completion has almost always come, and reading it does not sleep. Otherwise a
// round trip settles it: the server has then handled every put, even one that failed and so sent
// no completion. Holds sharedlock.
void awaitputs() {
    if (shared.outstanding == 0) return;
    readshared();
    if (shared.outstanding == 0) return;
    HoldPipe pipe;
    XSync(shared.display, False);
    drainshared();
    shared.outstanding = 0;
}

// Puts the rectangles of the shared picture on the window; the server says when it has read
// them with one completion, after the last.
void putshared(const SDL_Rect* rects, int count) {
    for (int i = 0; i < count; ++i)
        XShmPutImage(shared.display, xwindow, shared.gc, shared.image, rects[i].x, rects[i].y,
                     rects[i].x, rects[i].y, static_cast<unsigned>(rects[i].w),
                     static_cast<unsigned>(rects[i].h), i == count - 1);
    if (count > 0) ++shared.outstanding;
    XFlush(shared.display);
}

// One motion on the border of the drawing area followed at once by the pointer leaving is the
// window system's clamped copy of the leaving position, not a place the pointer had inside.
bool leavingmotion(const SDL_MouseMotionEvent& m) {
    bool border = m.x == 0 || m.y == 0 || m.x == areawidth - 1 || m.y == areaheight - 1;
    if (!border) return false;
    SDL_Event next;
    if (SDL_PeepEvents(&next, 1, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) != 1) return false;
    return next.type == SDL_WINDOWEVENT && next.window.event == SDL_WINDOWEVENT_LEAVE;
}

// What the events handled so far want of the core.
struct Wanted {
    bool close = false;
    bool uncovered = false;
    kit::Event event() const {
        using kit::Event;
        return close ? Event::close : uncovered ? Event::uncovered : Event::none;
    }
};

void handle(const SDL_Event& e, Wanted& wanted) {
    switch (e.type) {
        case SDL_QUIT:
            wanted.close = true;
            return;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_CLOSE) wanted.close = true;
            // What was last shown is kept, so an uncovered window only needs showing again.
            if (e.window.event == SDL_WINDOWEVENT_EXPOSED) wanted.uncovered = true;
            return;
        case SDL_MOUSEMOTION: {
            // Motion taken on the shared connection is in order there; SDL's view of it, from
            // entering the window say, would come in later and out of turn.
            if (shared.motion) return;
            const SDL_MouseMotionEvent& m = e.motion;
            bool inside = m.x >= 0 && m.y >= 0 && m.x < areawidth && m.y < areaheight;
            if (inside && !leavingmotion(m)) kit::setpointer(m.x, m.y);
            return;
        }
        default:
            return;
    }
}

// The window's class (WM_CLASS) on X, when the program named itself: window managers and task
// bars group and find the program's windows by it, so it goes in before the window shows.
void setclass() {
    const std::string& name = kit::identity().name;
    if (name.empty()) return;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
    std::vector<char> text(name.begin(), name.end());
    text.push_back('\0');
    XClassHint hint{text.data(), text.data()};
    XSetClassHint(info.info.x11.display, info.info.x11.window, &hint);
}

// The icon window managers show in the title bar and the task switcher, when the program
// named one (kit/identity.h); SDL keeps a copy.
void seticon() {
    constexpr int side = 64;
    auto draw = kit::identity().icon;
    if (!draw) return;
    std::vector<std::uint32_t> pixels = draw(side);
    if (pixels.size() != static_cast<std::size_t>(side) * side) return;
    SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(pixels.data(), side, side, 32, side * 4,
                                                           SDL_PIXELFORMAT_ARGB8888);
    if (!icon) return;
    SDL_SetWindowIcon(window, icon);
    SDL_FreeSurface(icon);
}

// The window's surface, when its pixels are laid out as the picture's: under X that is shared
// memory the server reads from, so the core's frames go there directly.
std::uint32_t* pixelbuffer(int width, int height) {
    if (shared.image && width == areawidth && height == areaheight) {
        std::lock_guard<std::mutex> hold(sharedlock);
        awaitputs();
        return reinterpret_cast<std::uint32_t*>(shared.image->data);
    }
    SDL_Surface* surface = SDL_GetWindowSurface(window);
    if (!surface || surface->w != width || surface->h != height || surface->pitch != width * 4 ||
        SDL_MUSTLOCK(surface))
        return nullptr;
    Uint32 format = surface->format->format;
    if (format != SDL_PIXELFORMAT_RGB888 && format != SDL_PIXELFORMAT_ARGB8888) return nullptr;
    return static_cast<std::uint32_t*>(surface->pixels);
}

void present(const std::uint32_t* pixels, int width, int height, const kit::Rect* rects,
             int count) {
    SDL_Surface* surface = SDL_GetWindowSurface(window);
    if (!surface || surface->w < width || surface->h < height) return;
    std::vector<SDL_Rect> sdlrects(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        sdlrects[i] = {rects[i].x, rects[i].y, rects[i].width, rects[i].height};
    if (shared.image && pixels == reinterpret_cast<std::uint32_t*>(shared.image->data)) {
        // Already in place; only a compositor's opacity byte is missing.
        if (opaquebyte)
            for (const SDL_Rect& r : sdlrects)
                for (int y = r.y; y < r.y + r.h; ++y) {
                    auto* row = reinterpret_cast<std::uint32_t*>(shared.image->data) +
                                static_cast<std::size_t>(y) * width + r.x;
                    for (int x = 0; x < r.w; ++x) row[x] |= 0xFF000000u;
                }
        std::lock_guard<std::mutex> hold(sharedlock);
        HoldPipe pipe;
        putshared(sdlrects.data(), count);
        return;
    }
    Uint32 format = surface->format->format;
    if (pixels == surface->pixels) {
        // Already in place; only a compositor's opacity byte is missing.
        if (opaquebyte)
            for (const SDL_Rect& r : sdlrects)
                for (int y = r.y; y < r.y + r.h; ++y) {
                    auto* row = static_cast<std::uint32_t*>(surface->pixels) +
                                static_cast<std::size_t>(y) * width + r.x;
                    for (int x = 0; x < r.w; ++x) row[x] |= 0xFF000000u;
                }
    } else if (format == SDL_PIXELFORMAT_RGB888 || format == SDL_PIXELFORMAT_ARGB8888) {
        if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return;
        auto* out = static_cast<unsigned char*>(surface->pixels);
        std::uint32_t opaque = opaquebyte ? 0xFF000000u : 0;
        for (const SDL_Rect& r : sdlrects)
            for (int y = r.y; y < r.y + r.h; ++y) {
                auto* to = reinterpret_cast<std::uint32_t*>(out + static_cast<std::size_t>(y) *
                                                                      surface->pitch) +
                           r.x;
                const std::uint32_t* from = pixels + static_cast<std::size_t>(y) * width + r.x;
                for (int x = 0; x < r.w; ++x) to[x] = from[x] | opaque;
            }
        if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    } else {
        // Any other format converts on the way; SDL only reads through this wrapper.
        SDL_Surface* from =
            SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint32_t*>(pixels), width, height,
                                               32, width * 4, SDL_PIXELFORMAT_RGB888);
        if (!from) return;
        for (SDL_Rect r : sdlrects) {
            SDL_Rect to = r;
            SDL_BlitSurface(from, &r, surface, &to);
        }
        SDL_FreeSurface(from);
    }
    SDL_UpdateWindowSurfaceRects(window, sdlrects.data(), count);
}

// Handles every event SDL can get now; false when there was none.
bool handlequeued(Wanted& wanted) {
    SDL_PumpEvents();
    SDL_Event e;
    bool any = false;
    while (SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1) {
        any = true;
        if (e.type != wakeevent) handle(e, wanted);
    }
    return any;
}

// Takes the window's pointer motion from the front of Xlib's queue and records where it ended.
// While the pointer moves, motion is nearly all that comes, and taken here it costs nothing
// beyond the read that brought it, where SDL's pump reads the connection several times more.
// Whatever follows the motion is left to SDL, in order. A last motion on the border followed by
// the pointer leaving is not a place the pointer was.
void takexmotion() {
    XEvent e;
    Trail trail;
    while (XEventsQueued(xdisplay, QueuedAlready) > 0) {
        XPeekEvent(xdisplay, &e);
        if (e.type != MotionNotify || e.xmotion.window != xwindow) break;
        XNextEvent(xdisplay, &e);
        trail.place(e.xmotion.x, e.xmotion.y);
    }
    if (trail.moved && XEventsQueued(xdisplay, QueuedAlready) > 0) {
        XPeekEvent(xdisplay, &e);
        if (e.type == LeaveNotify && e.xcrossing.window == xwindow) trail.leave();
    }
    trail.settle();
}

// Handles the X events that came, if any. Asking Xlib first costs one read of the connection
// where SDL's pump costs several, and most of the window thread's wakes bring a frame, not an
// event; of those that bring an event, most bring only motion, which needs no pump at all.
bool handlex(Wanted& wanted) {
    if (XEventsQueued(xdisplay, QueuedAfterReading) == 0 &&
        !SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT))
        return false;
    takexmotion();
    if (XEventsQueued(xdisplay, QueuedAlready) == 0 &&
        !SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT))
        return true;
    handlequeued(wanted);
    return true;
}

// Takes the motion the shared connection brought; false when it brought nothing.
bool sharedmotion() {
    std::lock_guard<std::mutex> hold(sharedlock);
    return shared.motion && readshared();
}

kit::Event wait(int timeoutms, bool motion) {
    Wanted wanted;
    if (xfd >= 0) {
        // Every request has gone out and every event the connections held has been read, so
        // poll sees whatever comes next.
        XFlush(xdisplay);
        bool pointer = motion && shared.motion;
        bool moved = pointer && sharedmotion();
        if (!handlex(wanted) && !moved) {
            pollfd fds[3] = {{xfd, POLLIN, 0},
                             {wakefd.load(), POLLIN, 0},
                             {pointer ? ConnectionNumber(shared.display) : -1, POLLIN, 0}};
            if (poll(fds, 3, timeoutms) > 0) {
                if (fds[1].revents) {
                    std::uint64_t count;
                    // Reading only resets the count; a failed read leaves it set, so the next
                    // poll returns at once and nothing is lost.
                    [[maybe_unused]] ssize_t drained = read(fds[1].fd, &count, sizeof count);
                }
                if (fds[2].revents) sharedmotion();
                if (fds[0].revents) handlex(wanted);
            }
        }
        return wanted.event();
    }
    SDL_Event e;
    int got = timeoutms < 0 ? SDL_WaitEvent(&e) : SDL_WaitEventTimeout(&e, timeoutms);
    // Everything the wait queued is handled now, so a burst of motion ends on its latest
    // position. Peeking does not ask the X server again, as SDL_PollEvent would each time.
    while (got == 1) {
        if (e.type != wakeevent) handle(e, wanted);
        got = SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT);
    }
    return wanted.event();
}

// Reading, unlike writing, raises no signal when the server has gone.
void takemotion() {
    sharedmotion();
}

void wake() {
    if (int fd = wakefd.load(); fd >= 0) {
        std::uint64_t one = 1;
        // The only failure is a full count, which is already a wake waiting to be read.
        [[maybe_unused]] ssize_t sent = write(fd, &one, sizeof one);
        return;
    }
    if (wakeevent == static_cast<Uint32>(-1)) return;
    SDL_Event e{};
    e.type = wakeevent;
    SDL_PushEvent(&e);
}

void pause(int ms, std::chrono::steady_clock::time_point from) {
    // The kernel may end a sleep up to the thread's timer slack late, a few percent of a 10 ms
    // pause; the program's frames should come as close to on time as the kernel allows.
    thread_local bool tight = prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL) == 0;
    static_cast<void>(tight);
    if (ms > 0) std::this_thread::sleep_until(from + std::chrono::milliseconds(ms));
}

void close() {
    {
        std::lock_guard<std::mutex> hold(sharedlock);
        stopshared();
    }
    xwindow = 0;
    SDL_DestroyWindow(window);
    window = nullptr;
    SDL_Quit();
}

// Defined below the description, which it completes.
std::string open(const char* title, int left, int top, int width, int height);

// Who shows the frames is known once the window is up: the program's thread, when the shared
// memory's connection brings the pointer's motion.
kit::Backend sdl{
    "sdl",
    true,  // windowthread
    kit::Shows::windowthread,
    open,
    pixelbuffer,
    present,
    wait,
    takemotion,
    wake,
    pause,
    close,
};

std::string open(const char* title, int left, int top, int width, int height) {
    // A write to a server that has just gone raises SIGPIPE on the writing thread, which would
    // kill the program before Xlib reports the lost connection. Blocked on this thread, the one
    // that talks to the display, the write fails instead and the loss is reported.
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    std::string failure = startvideo();
    if (!failure.empty()) return failure;
    if (!realdisplay(SDL_GetCurrentVideoDriver())) {
        SDL_Quit();
        return "no display";
    }
    window = SDL_CreateWindow(title, left, top, width, height, SDL_WINDOW_HIDDEN);
    if (!window) {
        failure = SDL_GetError();
        SDL_Quit();
        return failure;
    }
    catchxerrors();
    setclass();
    seticon();
    areawidth = width;
    areaheight = height;
    SDL_Surface* surface = SDL_GetWindowSurface(window);
    if (!surface) {
        failure = std::string("the window cannot be drawn on: ") + SDL_GetError();
        SDL_DestroyWindow(window);
        window = nullptr;
        SDL_Quit();
        return failure;
    }
    wakeevent = SDL_RegisterEvents(1);
    SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
    // Before the window shows, so that its first motion already comes on the shared connection.
    startshared(width, height);
    SDL_ShowWindow(window);
    // SDL places the drawing area, but the caller gave the outer corner: once a window manager
    // has framed the window, step past the frame.
    int bordertop = 0, borderleft = 0;
    if (SDL_GetWindowBordersSize(window, &bordertop, &borderleft, nullptr, nullptr) == 0 &&
        (bordertop || borderleft))
        SDL_SetWindowPosition(window, left + borderleft, top + bordertop);
    SDL_UpdateWindowSurface(window);
    sdl.shows = shared.motion ? kit::Shows::programthread : kit::Shows::windowthread;
    return {};
}

}  // namespace

const kit::Backend& kit::sdlbackend() {
    return sdl;
}
