#pragma once

#include <array>
#include <cmath>

#include "app/run.h"

// A pointer script that sweeps the whole window in a Lissajous figure, so the benchmarks see the
// pointer moving every frame the way a hand moves it, without any randomness between runs. The
// figure closes after walklength frames; its points are worked out once, outside any timing.
constexpr int walklength = 1024;

inline Pointer walk(int frame) {
    static const std::array<Pointer, walklength> points = [] {
        std::array<Pointer, walklength> p{};
        for (int i = 0; i < walklength; ++i) {
            double t = 2.0 * M_PI * i / walklength;
            p[i] = {static_cast<int>(400.0 + 390.0 * std::sin(3.0 * t)),
                    static_cast<int>(300.0 + 290.0 * std::sin(2.0 * t + 0.5))};
        }
        return p;
    }();
    return points[static_cast<std::size_t>(frame % walklength)];
}
