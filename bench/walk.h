#pragma once

#include <array>
#include <cmath>

// A pointer path that sweeps the whole window in a Lissajous figure, so the benchmarks see the
// pointer moving every frame the way a hand moves it, without any randomness between runs.
struct Walk {
    static constexpr int length = 1024;
    std::array<int, length> x{};
    std::array<int, length> y{};

    Walk() {
        for (int i = 0; i < length; ++i) {
            double t = 2.0 * M_PI * i / length;
            x[i] = static_cast<int>(400.0 + 390.0 * std::sin(3.0 * t));
            y[i] = static_cast<int>(300.0 + 290.0 * std::sin(2.0 * t + 0.5));
        }
    }
};
