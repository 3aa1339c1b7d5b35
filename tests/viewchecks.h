#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "kit/picture.h"

// Checks of a screenshot of the picture filling a screen at a scale that may be no whole number:
// where it sits, whether a circle's outline is whole, and what lies around it. Shared by the
// window tests on X and the Windows window's under Wine.

// Where a full screen shows the picture: its corner, size and scale, worked out by hand.
struct Place {
    int left, top, across, down;
    double scale;
};

constexpr std::uint32_t wallgrey = 0x606060;

// Whether a white pixel of the shot lies within reach of the place's pixel for picture pixel
// (px, py): the square of the scale around its centre, a pixel more each way.
inline bool whitenear(const std::vector<std::uint32_t>& shot, int shotwidth, const Place& p, int px,
                      int py) {
    const int cx = static_cast<int>(p.left + (px + 0.5) * p.scale);
    const int cy = static_cast<int>(p.top + (py + 0.5) * p.scale);
    const int reach = static_cast<int>(p.scale) + 1;
    for (int y = cy - reach; y <= cy + reach; ++y)
        for (int x = cx - reach; x <= cx + reach; ++x)
            if (x >= 0 && y >= 0 && x < shotwidth &&
                static_cast<std::size_t>(y) * shotwidth + x < shot.size() &&
                shot[static_cast<std::size_t>(y) * shotwidth + x] == Picture::white)
                return true;
    return false;
}

// The directions, in half degrees, in which circle (x, y, r) of the picture has no white pixel
// on the screen within two pixels of its scaled outline: gaps in its stroke.
inline int ringgaps(const std::vector<std::uint32_t>& shot, int shotwidth, const Place& p, int x,
                    int y, int r) {
    const double cx = p.left + (x + 0.5) * p.scale, cy = p.top + (y + 0.5) * p.scale;
    const double radius = r * p.scale;
    const auto rows = static_cast<int>(shot.size() / static_cast<std::size_t>(shotwidth));
    int gaps = 0;
    for (int half = 0; half < 720; ++half) {
        double a = half * 3.14159265358979 / 360;
        bool lit = false;
        for (double d = radius - 2; d <= radius + 2 && !lit; d += 0.25) {
            int sx = static_cast<int>(cx + d * std::cos(a)),
                sy = static_cast<int>(cy + d * std::sin(a));
            lit = sx >= 0 && sy >= 0 && sx < shotwidth && sy < rows &&
                  shot[static_cast<std::size_t>(sy) * shotwidth + sx] == Picture::white;
        }
        gaps += !lit;
    }
    return gaps;
}

// What lies around the place: "walls" when every pixel there is black but for a grey wall, two
// pixels wide, hugging the place's left and right sides all the way down; else what is wrong.
inline std::string margins(const std::vector<std::uint32_t>& shot, int across, int down,
                           const Place& p) {
    long wrong = 0, walls = 0;
    for (int y = 0; y < down; ++y)
        for (int x = 0; x < across; ++x) {
            bool place = x >= p.left && x < p.left + p.across && y >= p.top && y < p.top + p.down;
            if (place) continue;
            bool wall = y >= p.top && y < p.top + p.down &&
                        ((x >= p.left - 2 && x < p.left) ||
                         (x >= p.left + p.across && x < p.left + p.across + 2));
            std::uint32_t got = shot[static_cast<std::size_t>(y) * across + x];
            if (got != (wall ? wallgrey : Picture::black)) ++wrong;
            walls += wall && got == wallgrey;
        }
    if (wrong == 0) return "walls";
    return std::to_string(wrong) + " pixels of the margins wrong, " + std::to_string(walls) +
           " of the walls grey";
}
