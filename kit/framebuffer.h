#pragma once

#include <cstdint>
#include <vector>

#include "kit/bigbuffer.h"

// The picture: width x height pixels of 0x00RRGGBB, row by row from the top-left corner.
// Black is all zero bits. Clearing blacks out only the pixels drawn since the last clear, since a
// frame draws a few thousand pixels and a memset of the whole picture costs more than all of them.
// The picture also knows which tiles of tile x tile pixels may have changed, so a window copies
// and shows only those. Drawing only ever turns black pixels white, so while it keeps track, the
// picture holds each 8x8 tile also as a 64-bit mask of its white pixels: two masks compare two
// tiles exactly, without touching their pixels.
class Framebuffer {
public:
    static constexpr std::uint32_t black = 0x000000;
    static constexpr std::uint32_t white = 0xFFFFFF;
    static constexpr int tile = 8;

    Framebuffer(int width, int height);

    int width() const { return w; }
    int height() const { return h; }
    const std::uint32_t* pixels() const { return data.data(); }
    std::uint32_t at(int x, int y) const { return data[static_cast<std::size_t>(y) * w + x]; }

    // Tiles across and down; tile i covers columns (i % tilecols) * tile on, rows
    // (i / tilecols) * tile on, cut at the picture's edges.
    int tilecols() const { return tw; }
    int tilerows() const { return th; }
    // Keeping track of the changed tiles costs a little on every pixel, so only a picture a
    // window shows does it; it starts at the picture as it stands.
    void tracktiles();
    // Lists in changed, each once, every tile that may differ from the picture as it stood at the
    // previous call (or when tracking began; every tile when it did not). A frame touches a few
    // hundred of the thousands of tiles, so lists spare every reader a scan of them all.
    void takechanges(std::vector<int>& changed);
    // Tile t as a mask while tracking: bit (y % tile) * tile + x % tile is set when pixel (x, y)
    // is white.
    std::uint64_t inkmask(int t) const { return ink[static_cast<std::size_t>(t)]; }
    // Whether anything was drawn or cleared since the last takechanges.
    bool hasnews() const { return news; }

    void clear();
    // Bresenham: every pixel between the endpoints, both endpoints included.
    void line(int x1, int y1, int x2, int y2);
    // Midpoint outline; radius 0 is the centre pixel and a negative radius draws nothing.
    void circle(int cx, int cy, int radius);

private:
    void plot(long long x, long long y) {
        if (x < 0 || y < 0 || x >= w || y >= h) return;
        std::size_t i = static_cast<std::size_t>(y) * w + static_cast<std::size_t>(x);
        if (data[i] != black) return;
        data[i] = white;
        if (tracking) inktile(x, y);
        if (drawn.size() < drawnlimit())
            drawn.push_back(i);
        else
            spilled = true;
    }
    void inktile(long long x, long long y) {
        std::size_t t =
            static_cast<std::size_t>(y / tile) * tw + static_cast<std::size_t>(x / tile);
        if (!ink[t]) inkedlist.push_back(static_cast<int>(t));
        ink[t] |= std::uint64_t(1) << (y % tile * tile + x % tile);
    }
    // Past this many pixels one memset is cheaper than blacking them out one by one.
    std::size_t drawnlimit() const { return data.size() / 8; }

    int w;
    int h;
    int tw;
    int th;
    BigBuffer<std::uint32_t> data;
    static_assert(tile * tile == 64, "a tile's mask is 64 bits");
    // Tiles drawn on since the last clear (those whose mask is not 0), and tiles a clear blacked
    // out since the last takechanges: together every tile that can have changed. Erased tiles
    // are kept as flags, to list a tile once, and as the list.
    std::vector<std::uint64_t> ink;
    std::vector<int> inkedlist;
    std::vector<unsigned char> erased;
    std::vector<int> erasedlist;
    bool news = false;
    bool tracking = false;
    // Every pixel that is not black is listed here, unless spilled is set.
    std::vector<std::size_t> drawn;
    bool spilled = false;
};
