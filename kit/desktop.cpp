#include <cstdlib>
#include <string>
#include <vector>

#include "kit/backends.h"

// The desktop's back ends, in the order the kit tries them: X where DISPLAY names a display and
// no SDL video driver is named, then SDL for Wayland and the driver named.
// INTERIM: until the core reads the back ends' descriptions itself, this file also stands for
// the core's half of that, behind the kit::backend functions it calls today.
namespace {

std::vector<const kit::Backend*> desktopbackends() {
    const char* x = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if (std::getenv("SDL_VIDEODRIVER") || !x || !*x) return {&kit::sdlbackend()};
    if (!wayland || !*wayland) return {&kit::x11backend()};
    return {&kit::x11backend(), &kit::sdlbackend()};
}

const kit::Backend* chosen = nullptr;

}  // namespace

namespace kit::backend {

bool threaded() {
    return true;
}

std::string open(const char* title, int left, int top, int width, int height) {
    std::string reasons;
    for (const kit::Backend* b : desktopbackends()) {
        std::string failure = b->open(title, left, top, width, height);
        if (failure.empty()) {
            chosen = b;
            return {};
        }
        reasons += (reasons.empty() ? "" : "; ") + failure;
    }
    return reasons;
}

std::uint32_t* canvas(int width, int height) {
    return chosen->pixelbuffer ? chosen->pixelbuffer(width, height) : nullptr;
}

void present(const std::uint32_t* pixels, int width, int height, const Rect* rects, int count) {
    chosen->present(pixels, width, height, rects, count);
}

bool programshows() {
    return chosen && chosen->shows == kit::Shows::programthread;
}

Event wait(int timeoutms, bool motion) {
    return chosen->wait(timeoutms, motion);
}

void takemotion() {
    if (chosen->takemotion) chosen->takemotion();
}

void wake() {
    if (chosen && chosen->wake) chosen->wake();
}

void pause(int ms, std::chrono::steady_clock::time_point from) {
    if (chosen && chosen->pause) chosen->pause(ms, from);
}

void close() {
    if (chosen->close) chosen->close();
}

}  // namespace kit::backend
