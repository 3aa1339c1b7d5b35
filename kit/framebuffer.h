#pragma once

#include <cstdint>
#include <vector>

// The picture: width x height pixels of 0x00RRGGBB, row by row from the top-left corner.
// Black is all zero bits, so clearing is one memset.
class Framebuffer {
public:
    static constexpr std::uint32_t black = 0x000000;
    static constexpr std::uint32_t white = 0xFFFFFF;

    Framebuffer(int width, int height);

    int width() const { return w; }
    int height() const { return h; }
    const std::uint32_t* pixels() const { return data.data(); }
    std::uint32_t at(int x, int y) const { return data[static_cast<std::size_t>(y) * w + x]; }

    void clear();
    // Bresenham: every pixel between the endpoints, both endpoints included.
    void line(int x1, int y1, int x2, int y2);
    // Midpoint outline; radius 0 is the centre pixel and a negative radius draws nothing.
    void circle(int cx, int cy, int radius);

private:
    void plot(long long x, long long y) {
        if (x >= 0 && y >= 0 && x < w && y < h) data[static_cast<std::size_t>(y) * w + x] = white;
    }

    int w;
    int h;
    std::vector<std::uint32_t> data;
};
