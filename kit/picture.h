#pragma once

#include <cstdint>
#include <vector>

// The picture: width x height pixels of 0x00RRGGBB, row by row from the top-left corner.
// Drawing only ever turns black pixels white, so the picture is kept as one 64-bit mask per tile
// of 8x8 pixels, a bit set for each white pixel: 60 KB for 800x600 rather than 1.9 MB of
// pixels, which stays in the cache across a frame's sleep, where the pixels would not. Clearing
// zeroes the masks of the tiles drawn on since the last clear; two masks compare two tiles
// exactly, so a window shows only the tiles that really changed. Pixels are written out from the
// masks (writetiles, writearea) only where a window shows them.
class Picture {
public:
    static constexpr std::uint32_t black = 0x000000;
    static constexpr std::uint32_t white = 0xFFFFFF;
    static constexpr int tile = 8;

    Picture(int width, int height);

    int width() const { return w; }
    int height() const { return h; }
    std::uint32_t at(int x, int y) const {
        auto ux = static_cast<unsigned>(x), uy = static_cast<unsigned>(y);
        return ink[tileof(ux, uy)] >> bitof(ux, uy) & 1 ? white : black;
    }

    // Tiles across and down; tile i covers columns (i % tilecols) * tile on, rows
    // (i / tilecols) * tile on, cut at the picture's edges.
    int tilecols() const { return tw; }
    int tilerows() const { return th; }
    // Lists in changed, each once, every tile that may differ from the picture as it stood at the
    // previous call (or when it was made, all black). A frame touches a few hundred of the
    // thousands of tiles, so lists spare every reader a scan of them all.
    void takechanges(std::vector<int>& changed);
    // Tile t as a mask: bit (y % tile) * tile + x % tile is set when pixel (x, y) is white.
    std::uint64_t inkmask(int t) const { return ink[static_cast<std::size_t>(t)]; }
    // Writes a tile's mask out as pixels: tile t of a width x height picture whose pixels are to.
    static void writetile(std::uint64_t mask, int t, int width, int height, std::uint32_t* to);
    // Writes the tiles of an area of a width-pixel-wide picture, given as its tiles' masks, out
    // as pixels into to: across x down pixels from (x, y), a corner of a tile, cut only where the
    // picture ends. A row of pixels at a time, so no tile's place is worked out afresh.
    static void writearea(const std::vector<std::uint64_t>& masks, int x, int y, int across,
                          int down, int width, std::uint32_t* to);
    // Writes a whole width x height picture, given as its tiles' masks, into to.
    static void writetiles(const std::vector<std::uint64_t>& masks, int width, int height,
                           std::uint32_t* to);
    // Whether anything was drawn or cleared since the last takechanges.
    bool hasnews() const { return news; }

    void clear();
    // Bresenham: every pixel between the endpoints, both endpoints included.
    void line(int x1, int y1, int x2, int y2);
    // Midpoint outline; radius 0 is the centre pixel and a negative radius draws nothing.
    void circle(int cx, int cy, int radius);

private:
    // For pixels inside the picture; unsigned, so dividing by the tile's side is a shift.
    std::size_t tileof(unsigned x, unsigned y) const {
        return static_cast<std::size_t>(y / tile) * static_cast<unsigned>(tw) + x / tile;
    }
    static unsigned bitof(unsigned x, unsigned y) { return y % tile * tile + x % tile; }
    void plot(long long x, long long y) {
        if (x < 0 || y < 0 || x >= w || y >= h) return;
        plotinside(static_cast<unsigned>(x), static_cast<unsigned>(y));
    }
    void plotinside(unsigned x, unsigned y) {
        std::size_t t = tileof(x, y);
        if (!ink[t]) inkedlist.push_back(static_cast<int>(t));
        ink[t] |= std::uint64_t(1) << bitof(x, y);
    }

    static_assert(tile * tile == 64, "a tile's mask is 64 bits");
    int w;
    int h;
    int tw;
    int th;
    // Tiles drawn on since the last clear (those whose mask is not 0), and tiles a clear blacked
    // out since the last takechanges: together every tile that can have changed. Erased tiles
    // are kept as flags, to list a tile once, and as the list.
    std::vector<std::uint64_t> ink;
    std::vector<int> inkedlist;
    std::vector<unsigned char> erased;
    std::vector<int> erasedlist;
    bool news = false;
};
