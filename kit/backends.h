#pragma once

#include <chrono>
#include <cstdint>
#include <string>

#include "kit/backend.h"

// INTERIM, until the back-end description lands in kit/backend.h: the shape of it the desktop
// back ends fill in, and the desktop's list of them (kit/desktop.cpp).
namespace kit {

using Event = backend::Event;

enum class Shows { nothing, windowthread, programthread };

struct Backend {
    const char* name;
    bool windowthread;
    Shows shows;
    std::string (*open)(const char* title, int left, int top, int width, int height);
    std::uint32_t* (*pixelbuffer)(int width, int height);
    void (*present)(const std::uint32_t* pixels, int width, int height, const Rect* rects,
                    int count);
    Event (*wait)(int timeoutms, bool motion);
    void (*takemotion)();
    void (*wake)();
    void (*pause)(int ms, std::chrono::steady_clock::time_point from);
    void (*close)();
};

const Backend& x11backend();
const Backend& sdlbackend();

}  // namespace kit
