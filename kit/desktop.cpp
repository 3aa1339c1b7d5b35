#include <cstdlib>

#include "kit/backend.h"

// The desktop's back ends, in the order the kit tries them: the first that opens a window is
// the one the program uses. X where DISPLAY names a display, in plain Xlib, then SDL for Wayland;
// a video driver named in SDL_VIDEODRIVER is SDL's alone, X's too. Each is tried only where the
// environment names its display, so that the one line saying why no window opened names only
// the displays tried.
kit::Backends kit::platformbackends() {
    const char* x = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if (std::getenv("SDL_VIDEODRIVER") || !x || !*x) return {&kit::sdlbackend()};
    if (!wayland || !*wayland) return {&kit::x11backend()};
    return {&kit::x11backend(), &kit::sdlbackend()};
}
