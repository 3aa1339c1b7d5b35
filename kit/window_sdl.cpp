#include <SDL.h>
#include <dlfcn.h>
#include <pthread.h>
#include <signal.h>
#include <strings.h>

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "kit/backend.h"
#include "kit/identity.h"
#include "kit/keycodes.h"
#include "kit/keys.h"
#include "kit/pointer.h"
#include "kit/scaling.h"
#include "kit/tightpause.h"
#include "kit/windowevents.h"
#include "kit/zoom.h"

// The desktop window on SDL: on a Wayland display, or on whatever driver SDL_VIDEODRIVER names
// (X displays are the X back end's, kit/window_x11.cpp). The core's window thread makes every SDL
// call here but wake's, which pushes an event; it sleeps in SDL_WaitEvent.
namespace {

// Everything the SDL window keeps, in one place.
struct Sdl {
    SDL_Window* window = nullptr;
    Uint32 wakeevent = static_cast<Uint32>(-1);
    int areawidth = 0;
    int areaheight = 0;
    // How the window shows the picture: larger under a zoom or on a full screen (F11). It follows
    // the window's size as the events tell it, and the pointer is read through it. The size of
    // the surface as last painted says when a present must paint all of it. Only the window
    // thread uses them.
    kit::View view;
    int paintedwidth = 0, paintedheight = 0;
    bool fullscreen = false;
    // What the Wayland library last complained of (waylandlog).
    std::string waylandsays;
};
Sdl sdl;

// Only real displays count: SDL falls back to drivers that draw nowhere when none opens.
bool realdisplay(const char* driver) {
    const char* real[] = {"x11", "wayland"};
    if (!driver) return false;
    for (const char* name : real)
        if (std::strcmp(driver, name) == 0) return true;
    return false;
}

// The Wayland library prints its own complaints on standard error, which would come before and
// apart from the kit's one error line; they are kept for that line instead.
void waylandlog(const char* format, va_list args) {
    char text[512];
    std::vsnprintf(text, sizeof text, format, args);
    std::string line = text;
    while (!line.empty() && (line.back() == '\n' || line.back() == ' ')) line.pop_back();
    if (line.rfind("error: ", 0) == 0) line.erase(0, 7);
    if (!line.empty()) sdl.waylandsays = line;
}
void quietwayland() {
    void* library = dlopen("libwayland-client.so.0", RTLD_NOW | RTLD_GLOBAL);
    if (!library) return;
    using Handler = void (*)(const char*, va_list);
    auto sethandler =
        reinterpret_cast<void (*)(Handler)>(dlsym(library, "wl_log_set_handler_client"));
    if (sethandler) sethandler(waylandlog);
}

// Starts the video driver the user named; when it fails, the reason names the display.
std::string startnamed(const char* driver) {
    bool x11 = strcasecmp(driver, "x11") == 0, wayland = strcasecmp(driver, "wayland") == 0;
    if (wayland) quietwayland();
    if (SDL_Init(SDL_INIT_VIDEO) == 0) return {};
    if (x11) {
        const char* name = SDL_getenv("DISPLAY");
        return !name || !*name ? "no X display (DISPLAY is not set)"
                               : "X display " + std::string(name) + ": " + SDL_GetError();
    }
    if (wayland) {
        // The Wayland library's own default when WAYLAND_DISPLAY is not set.
        const char* name = SDL_getenv("WAYLAND_DISPLAY");
        return "Wayland display " + std::string(name && *name ? name : "wayland-0") + ": " +
               (sdl.waylandsays.empty() ? SDL_GetError() : sdl.waylandsays);
    }
    return SDL_GetError();
}

// Starts SDL's video on the Wayland display the environment names; the X display, which comes
// first, is the X back end's. Left to itself, SDL also tries Wayland where there is none and
// even the console's graphics; a driver the user names is taken as it is.
std::string startvideo() {
    if (const char* driver = SDL_getenv("SDL_VIDEODRIVER")) return startnamed(driver);
    const char* wayland = SDL_getenv("WAYLAND_DISPLAY");
    if (!wayland || !*wayland) return "no display (neither DISPLAY nor WAYLAND_DISPLAY is set)";
    quietwayland();
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "wayland");
    if (SDL_Init(SDL_INIT_VIDEO) == 0) return {};
    return "Wayland display " + std::string(wayland) + ": " +
           (sdl.waylandsays.empty() ? SDL_GetError() : sdl.waylandsays);
}

// One motion on the border of the picture followed at once by the pointer leaving is the
// window system's clamped copy of the leaving position, not a place the pointer had inside.
bool leavingmotion(int x, int y) {
    bool border = x == 0 || y == 0 || x == sdl.areawidth - 1 || y == sdl.areaheight - 1;
    if (!border) return false;
    SDL_Event next;
    if (SDL_PeepEvents(&next, 1, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) != 1) return false;
    return next.type == SDL_WINDOWEVENT && next.window.event == SDL_WINDOWEVENT_LEAVE;
}

// The special keys the program may read, by SDL's names, the keypad's too when Num Lock is off.
// F11 is the window's own and never reaches the program.
constexpr kit::SpecialKey<SDL_Keycode> specialkeys[] = {
    {SDLK_UP, SDLK_KP_8, keyup},         {SDLK_DOWN, SDLK_KP_2, keydown},
    {SDLK_LEFT, SDLK_KP_4, keyleft},     {SDLK_RIGHT, SDLK_KP_6, keyright},
    {SDLK_HOME, SDLK_KP_7, keyhome},     {SDLK_END, SDLK_KP_1, keyend},
    {SDLK_PAGEUP, SDLK_KP_9, keypageup}, {SDLK_PAGEDOWN, SDLK_KP_3, keypagedown},
    {SDLK_INSERT, SDLK_KP_0, keyinsert}, {SDLK_DELETE, SDLK_KP_PERIOD, keydelete},
};

// A key pressed: a special key by its code, a key that types no text by its control character
// (Esc, Enter, Backspace, Tab, Ctrl with a letter); the characters a key types come as text.
void presskey(const SDL_KeyboardEvent& k) {
    SDL_Keycode key = k.keysym.sym;
    bool numlock = (k.keysym.mod & KMOD_NUM) != 0;
    bool keypad = key >= SDLK_KP_1 && key <= SDLK_KP_PERIOD;
    if (int code = kit::specialcode(key, specialkeys); code && !(keypad && numlock)) {
        kit::pressspecial(code);
        return;
    }
    switch (key) {
        case SDLK_ESCAPE:
            kit::presskey(keyescape);
            return;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            kit::presskey(keyenter);
            return;
        case SDLK_BACKSPACE:
            kit::presskey(8);
            return;
        case SDLK_TAB:
            kit::presskey(9);
            return;
        default:
            break;
    }
    if ((k.keysym.mod & KMOD_CTRL) && key >= SDLK_a && key <= SDLK_z)
        kit::presskey(static_cast<int>(key - SDLK_a) + 1);
}

// Typed text: each single-byte character as its code; other characters are no PC key.
void presstext(const char* text) {
    for (const char* c = text; *c; ++c)
        if (static_cast<unsigned char>(*c) < 0x80) kit::presskey(static_cast<unsigned char>(*c));
}

void handle(const SDL_Event& e, kit::Asked& asked) {
    switch (e.type) {
        case SDL_QUIT:
            asked.close = true;
            return;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_CLOSE) asked.close = true;
            // What was last shown is kept, so an uncovered window only needs showing again; a
            // window of another size shows it again at the scale that fits.
            if (e.window.event == SDL_WINDOWEVENT_EXPOSED) asked.uncovered = true;
            if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                kit::View v =
                    kit::fillview(sdl.areawidth, sdl.areaheight, e.window.data1, e.window.data2);
                if (v.scale > 0) sdl.view = v;
                asked.uncovered = true;
            }
            return;
        case SDL_KEYDOWN:
            // F11: the window fills the screen, or goes back to its own size; it never reaches
            // the program's keys. Nor does Esc in full screen, which leaves it first.
            if (e.key.keysym.sym == SDLK_F11 ||
                (sdl.fullscreen && e.key.keysym.sym == SDLK_ESCAPE)) {
                if (!e.key.repeat) {
                    sdl.fullscreen = !sdl.fullscreen;
                    SDL_SetWindowFullscreen(sdl.window,
                                            sdl.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
                }
                return;
            }
            presskey(e.key);
            return;
        case SDL_TEXTINPUT:
            presstext(e.text.text);
            return;
        case SDL_MOUSEMOTION: {
            // Scaled, places count in picture pixels; the margins are no place in the picture.
            int x = sdl.view.picturex(e.motion.x), y = sdl.view.picturey(e.motion.y);
            bool inside = x >= 0 && y >= 0 && x < sdl.areawidth && y < sdl.areaheight;
            if (inside && !leavingmotion(x, y)) kit::setpointer(x, y);
            return;
        }
        default:
            return;
    }
}

// The window's class (WM_CLASS on X, the app id on Wayland), when the program named itself:
// desktops group and find the program's windows by it. SDL reads it from the environment as its
// video starts; a name the user set there stays.
void setclass() {
    const std::string& name = kit::identity().name;
    if (!name.empty()) setenv("SDL_VIDEO_X11_WMCLASS", name.c_str(), 0);
}

// The icon window managers show in the title bar and the task switcher, when the program
// named one; SDL keeps a copy.
void seticon() {
    constexpr int side = 64;
    std::vector<std::uint32_t> pixels = kit::iconpixels(side);
    if (pixels.empty()) return;
    SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(pixels.data(), side, side, 32, side * 4,
                                                           SDL_PIXELFORMAT_ARGB8888);
    if (!icon) return;
    SDL_SetWindowIcon(sdl.window, icon);
    SDL_FreeSurface(icon);
}

std::string open(const char* title, int left, int top, int width, int height) {
    // A write to a display server that has just gone raises SIGPIPE on the writing thread, which
    // would kill the program before the loss is noticed. Blocked on this thread, the one that
    // talks to the display, the write fails instead.
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    setclass();
    std::string failure = startvideo();
    if (!failure.empty()) return failure;
    if (!realdisplay(SDL_GetCurrentVideoDriver())) {
        SDL_Quit();
        return "no display";
    }
    // The room for the drawing area: the display's, less its panels and a window frame's usual
    // size, since the frame comes only once the window shows.
    SDL_Rect usable{0, 0, 0, 0};
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0) usable = SDL_Rect{0, 0, 0, 0};
    int zoom =
        usable.w > 0 && usable.h > 0
            ? kit::fitzoom(width, height, usable.w - 16, usable.h - 48)
            : kit::fitzoom(width, height, width * kit::zoomfactor(), height * kit::zoomfactor());
    sdl.window = SDL_CreateWindow(title, left, top, width * zoom, height * zoom, SDL_WINDOW_HIDDEN);
    if (!sdl.window) {
        failure = SDL_GetError();
        SDL_Quit();
        return failure;
    }
    seticon();
    sdl.areawidth = width;
    sdl.areaheight = height;
    sdl.view = kit::fillview(width, height, width * zoom, height * zoom);
    sdl.fullscreen = false;
    SDL_Surface* surface = SDL_GetWindowSurface(sdl.window);
    if (!surface) {
        failure = std::string("the window cannot be drawn on: ") + SDL_GetError();
        SDL_DestroyWindow(sdl.window);
        sdl.window = nullptr;
        SDL_Quit();
        return failure;
    }
    sdl.wakeevent = SDL_RegisterEvents(1);
    SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
    // Keys that type come as text, with the keyboard's layout and Shift applied.
    SDL_StartTextInput();
    SDL_ShowWindow(sdl.window);
    // SDL places the drawing area, but the caller gave the outer corner: once a window manager
    // has framed the window, step past the frame.
    int bordertop = 0, borderleft = 0;
    if (SDL_GetWindowBordersSize(sdl.window, &bordertop, &borderleft, nullptr, nullptr) == 0 &&
        (bordertop || borderleft))
        SDL_SetWindowPosition(sdl.window, left + borderleft, top + bordertop);
    SDL_UpdateWindowSurface(sdl.window);
    return {};
}

// The picture shown in a surface of another size: at a whole scale each picture pixel a square,
// at any other the frame's shapes drawn again there; the whole of it, margins and walls too,
// when the surface's size is new, else the rectangles.
void presentscaled(SDL_Surface* surface, const std::uint32_t* pixels, const kit::Rect* rects,
                   int count) {
    kit::View v = kit::fillview(sdl.areawidth, sdl.areaheight, surface->w, surface->h);
    if (!(v.scale > 0) || surface->format->BytesPerPixel != 4 || surface->pitch % 4 != 0) return;
    bool whole = surface->w != sdl.paintedwidth || surface->h != sdl.paintedheight;
    sdl.paintedwidth = surface->w;
    sdl.paintedheight = surface->h;
    // Rows of the surface are its pitch apart.
    const int stride = surface->pitch / 4;
    // The picture's pixels are black or white, in the surface's own format.
    Uint32 black = SDL_MapRGB(surface->format, 0, 0, 0);
    Uint32 white = SDL_MapRGB(surface->format, 255, 255, 255);
    const kit::Inks inks{white, black, SDL_MapRGB(surface->format, 0x60, 0x60, 0x60)};
    kit::Rect all{0, 0, sdl.areawidth, sdl.areaheight};
    kit::Rect area{0, 0, surface->w, surface->h};
    if (whole) {
        rects = &all;
        count = 1;
    }
    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return;
    auto* out = static_cast<std::uint32_t*>(surface->pixels);
    if (int scale = v.whole()) {
        if (whole)
            kit::drawview(kit::Shapes{}, pixels, sdl.areawidth, sdl.areaheight, v, out, stride,
                          area, inks);
        kit::View rows = v;
        rows.across = stride;
        std::vector<std::uint32_t> row;
        for (int i = 0; i < count; ++i) {
            const kit::Rect& r = rects[i];
            // Each row of the rectangle in the surface's format, scaled as a picture one row
            // high.
            row.resize(static_cast<std::size_t>(r.width));
            for (int y = r.y; y < r.y + r.height; ++y) {
                const std::uint32_t* from =
                    pixels + static_cast<std::size_t>(y) * sdl.areawidth + r.x;
                for (int x = 0; x < r.width; ++x)
                    row[static_cast<std::size_t>(x)] = from[x] ? white : black;
                kit::View line = rows;
                line.top = v.top + y * scale;
                kit::scalerect(row.data(), r.width, kit::Rect{0, 0, r.width, 1}, line,
                               out + static_cast<std::size_t>(r.x) * scale, 0);
            }
        }
    } else {
        for (int i = 0; i < count; ++i)
            kit::drawview(kit::presentedshapes(), pixels, sdl.areawidth, sdl.areaheight, v, out,
                          stride, whole ? area : v.onarea(rects[i]), inks);
    }
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    std::vector<SDL_Rect> shown(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        kit::Rect a = whole ? area : v.onarea(rects[i]);
        shown[static_cast<std::size_t>(i)] = {a.x, a.y, a.width, a.height};
    }
    SDL_UpdateWindowSurfaceRects(sdl.window, shown.data(), count);
}

void present(const std::uint32_t* pixels, int width, int height, const kit::Rect* rects,
             int count) {
    SDL_Surface* surface = SDL_GetWindowSurface(sdl.window);
    if (!surface || surface->w < width || surface->h < height) return;
    if (surface->w != width || surface->h != height)
        return presentscaled(surface, pixels, rects, count);
    sdl.paintedwidth = width;
    sdl.paintedheight = height;
    std::vector<SDL_Rect> sdlrects(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        sdlrects[i] = {rects[i].x, rects[i].y, rects[i].width, rects[i].height};
    Uint32 format = surface->format->format;
    if (format == SDL_PIXELFORMAT_RGB888 || format == SDL_PIXELFORMAT_ARGB8888) {
        if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return;
        auto* out = static_cast<unsigned char*>(surface->pixels);
        for (const SDL_Rect& r : sdlrects)
            for (int y = r.y; y < r.y + r.h; ++y) {
                auto* to = reinterpret_cast<std::uint32_t*>(out + static_cast<std::size_t>(y) *
                                                                      surface->pitch) +
                           r.x;
                const std::uint32_t* from = pixels + static_cast<std::size_t>(y) * width + r.x;
                std::memcpy(to, from, static_cast<std::size_t>(r.w) * 4);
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
    SDL_UpdateWindowSurfaceRects(sdl.window, sdlrects.data(), count);
}

kit::Event wait(int timeoutms, bool) {
    kit::Asked asked;
    SDL_Event e;
    int got = timeoutms < 0 ? SDL_WaitEvent(&e) : SDL_WaitEventTimeout(&e, timeoutms);
    // Everything the wait queued is handled now, so a burst of motion ends on its latest
    // position.
    while (got == 1) {
        if (e.type != sdl.wakeevent) handle(e, asked);
        got = SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT);
    }
    return asked.event();
}

void wake() {
    if (sdl.wakeevent == static_cast<Uint32>(-1)) return;
    SDL_Event e{};
    e.type = sdl.wakeevent;
    SDL_PushEvent(&e);
}

void retitle(const char* title) {
    if (sdl.window) SDL_SetWindowTitle(sdl.window, title);
}

void close() {
    SDL_DestroyWindow(sdl.window);
    sdl.window = nullptr;
    SDL_Quit();
}

}  // namespace

const kit::Backend& kit::sdlbackend() {
    static const Backend backend{
        "sdl",
        true,  // windowthread
        Shows::windowthread,
        open,
        // No pixel buffer: SDL replaces the window's surface when its size changes (F11), so the
        // core keeps the picture it shows itself.
        nullptr,
        present,
        wait,
        nullptr,  // takemotion: the window thread takes the motion
        wake,
        tightpause,
        close,
        retitle,
    };
    return backend;
}
