#include "kit/picture.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>
#include <utility>

namespace {

// Tiles are numbered with ints; a picture with more of them could never be read whole (its
// pixels would take half a terabyte), so it is refused before anything is allocated.
std::size_t tiles(int across, int down) {
    std::size_t n = static_cast<std::size_t>(across) * static_cast<std::size_t>(down);
    if (n > static_cast<std::size_t>(std::numeric_limits<int>::max())) throw std::bad_alloc();
    return n;
}

}  // namespace

Picture::Picture(int width, int height)
    : w(std::max(width, 0)),
      h(std::max(height, 0)),
      tw(w / tile + (w % tile != 0)),
      th(h / tile + (h % tile != 0)),
      ink(tiles(tw, th), 0),
      erased(tiles(tw, th), 0) {}

void Picture::writetiles(const std::vector<std::uint64_t>& masks, int width, int height,
                         std::uint32_t* to) {
    std::fill(to, to + static_cast<std::size_t>(width) * height, black);
    for (std::size_t t = 0; t < masks.size(); ++t)
        if (masks[t]) writetile(masks[t], static_cast<int>(t), width, height, to);
}

namespace {

// The eight pixels of each possible row of a tile, so a whole row is one copy of 32 bytes
// rather than eight tests of a bit: while the pointer moves, the window writes out a thousand
// tiles a frame.
struct Rows {
    std::uint32_t pixels[256][Picture::tile];
};
const Rows& rows() {
    static const Rows table = [] {
        Rows r{};
        for (int bits = 0; bits < 256; ++bits)
            for (int k = 0; k < Picture::tile; ++k)
                r.pixels[bits][k] = bits >> k & 1 ? Picture::white : Picture::black;
        return r;
    }();
    return table;
}

}  // namespace

void Picture::writetile(std::uint64_t mask, int t, int width, int height, std::uint32_t* to) {
    int cols = width / tile + (width % tile != 0);
    int x = t % cols * tile, y = t / cols * tile;
    int across = std::min(tile, width - x), down = std::min(tile, height - y);
    if (across == tile) {
        const Rows& table = rows();
        for (int row = 0; row < down; ++row)
            std::memcpy(to + static_cast<std::size_t>(y + row) * width + x,
                        table.pixels[mask >> (row * tile) & 0xFF], sizeof table.pixels[0]);
        return;
    }
    for (int row = 0; row < down; ++row) {
        std::uint32_t* at = to + static_cast<std::size_t>(y + row) * width + x;
        for (int k = 0; k < across; ++k) at[k] = mask >> (row * tile + k) & 1 ? white : black;
    }
}

void Picture::writearea(const std::vector<std::uint64_t>& masks, int x, int y, int across, int down,
                        int width, std::uint32_t* to) {
    const int cols = width / tile + (width % tile != 0);
    const int whole = across / tile, part = across % tile;
    const Rows& table = rows();
    for (int py = y; py < y + down; ++py) {
        const std::uint64_t* mask =
            masks.data() + static_cast<std::size_t>(py / tile) * cols + x / tile;
        const int shift = py % tile * tile;
        std::uint32_t* at = to + static_cast<std::size_t>(py) * width + x;
        for (int k = 0; k < whole; ++k, at += tile)
            std::memcpy(at, table.pixels[mask[k] >> shift & 0xFF], sizeof table.pixels[0]);
        // A last tile cut by the picture's edge: its row's first pixels.
        if (part)
            std::memcpy(at, table.pixels[mask[whole] >> shift & 0xFF],
                        static_cast<std::size_t>(part) * sizeof(std::uint32_t));
    }
}

void Picture::takechanges(std::vector<int>& changed) {
    news = false;
    changed.assign(erasedlist.begin(), erasedlist.end());
    for (int t : inkedlist)
        if (!erased[static_cast<std::size_t>(t)]) changed.push_back(t);
    for (int t : erasedlist) erased[static_cast<std::size_t>(t)] = 0;
    erasedlist.clear();
}

void Picture::clear() {
    news = true;
    for (int t : inkedlist) {
        ink[static_cast<std::size_t>(t)] = 0;
        if (erased[static_cast<std::size_t>(t)]) continue;
        erased[static_cast<std::size_t>(t)] = 1;
        erasedlist.push_back(t);
    }
    inkedlist.clear();
}

// The minor coordinate at step i of n is the nearest to i * m / n, ties away from the start:
// offset(i) = floor((2 * i * m + n) / (2 * n)). Working from that closed form lets a line whose
// ends lie far outside start at the first visible step, so only visible steps cost anything.
void Picture::line(int x1, int y1, int x2, int y2) {
    news = true;
    long long ax = x1, ay = y1, bx = x2, by = y2;
    if (std::max(ax, bx) < 0 || std::min(ax, bx) >= w || std::max(ay, by) < 0 ||
        std::min(ay, by) >= h)
        return;
    long long dx = bx - ax, dy = by - ay;
    bool steep = std::llabs(dy) > std::llabs(dx);
    // Walk along the major axis: (major, minor) is (x, y) or, for steep lines, (y, x).
    long long major0 = steep ? ay : ax, minor0 = steep ? ax : ay;
    long long n = std::llabs(steep ? dy : dx), m = std::llabs(steep ? dx : dy);
    long long smajor = (steep ? dy : dx) < 0 ? -1 : 1, sminor = (steep ? dx : dy) < 0 ? -1 : 1;
    long long limit = steep ? h : w;
    // Steps whose major coordinate lies inside the picture.
    long long first = smajor > 0 ? -major0 : major0 - (limit - 1);
    long long last = smajor > 0 ? limit - 1 - major0 : major0;
    first = std::max(first, 0LL);
    last = std::min(last, n);
    if (first > last) return;
    if (n == 0) {
        plot(ax, ay);
        return;
    }
    using wide = __int128;
    wide num = wide(2) * first * m + n;
    long long offset = static_cast<long long>(num / (2 * n));
    long long rest = static_cast<long long>(num % (2 * n));
    for (long long i = first; i <= last; ++i) {
        long long major = major0 + smajor * i, minor = minor0 + sminor * offset;
        if (steep)
            plot(minor, major);
        else
            plot(major, minor);
        rest += 2 * m;
        if (rest >= 2 * n) {
            rest -= 2 * n;
            ++offset;
        }
    }
}

namespace {

// The outline's other coordinate at offset y: the x whose pixel centre lies nearest the true
// circle, that is (x - 1/2)^2 < r^2 - y^2 <= (x + 1/2)^2 in integers.
long long outline(long long r, long long y) {
    long long n = r * r - y * y;
    if (n < 0) return -1;  // past the radius: no point, and the walk ends
    long long x = std::llround(std::sqrt(static_cast<double>(n)));
    while (x * x + x < n) ++x;
    while (x > 0 && x * x - x >= n) --x;
    return x;
}

}  // namespace

// The octant's point (x, y) mirrored eight ways about the centre (x0, y0).
template <typename Number, typename Plot>
void eightways(Number x0, Number y0, Number x, Number y, Plot plot) {
    plot(x0 + x, y0 + y);
    plot(x0 - x, y0 + y);
    plot(x0 + x, y0 - y);
    plot(x0 - x, y0 - y);
    plot(x0 + y, y0 + x);
    plot(x0 - y, y0 + x);
    plot(x0 + y, y0 - x);
    plot(x0 - y, y0 - x);
}

// The octant walked from y = 0 while y <= x, each point mirrored eight ways. The outline's x
// at each step follows from the last one without a square root: as n = r^2 - y^2 falls,
// x^2 + x >= n still holds, and x steps down while x^2 - x >= n, which leaves the one x with
// x^2 - x < n <= x^2 + x. Every offset is visited, so this is for radii no larger than the
// picture.
template <typename Plot>
void walkoctant(long long x0, long long y0, long long r, Plot plot) {
    long long x = r;
    for (long long y = 0; y <= x; ++y) {
        long long n = r * r - y * y;
        while (x > 0 && x * x - x >= n) --x;
        if (y > x) return;
        eightways(x0, y0, x, y, plot);
    }
}

// One octant is walked, y from 0 while y <= x, and mirrored eight ways. For a radius larger than
// the picture only offsets y that can land inside it are visited, so huge circles cost no more
// than small ones.
void Picture::circle(int cx, int cy, int radius) {
    news = true;
    if (radius < 0) return;
    long long x0 = cx, y0 = cy, r = radius;
    if (x0 + r < 0 || x0 - r >= w || y0 + r < 0 || y0 - r >= h) return;
    // Most circles lie wholly inside, or rest on an edge, where a point or two lies outside.
    if (x0 - r >= 0 && x0 + r < w && y0 - r >= 0 && y0 + r < h)
        return walkoctant(x0, y0, r, [this](long long x, long long y) {
            plotinside(static_cast<unsigned>(x), static_cast<unsigned>(y));
        });
    if (r <= std::min<long long>(1 << 20, static_cast<long long>(w) + h))
        return walkoctant(x0, y0, r, [this](long long x, long long y) { plot(x, y); });
    // An offset y is a row offset in four of the eight points and a column offset in the others.
    std::pair<long long, long long> spans[4] = {
        {y0 - (h - 1), y0}, {-y0, h - 1 - y0}, {x0 - (w - 1), x0}, {-x0, w - 1 - x0}};
    std::sort(std::begin(spans), std::end(spans));
    long long next = 0;  // offsets below this have been drawn
    for (auto [from, to] : spans) {
        for (long long y = std::max(from, next); y <= to; ++y) {
            long long x = outline(r, y);
            if (y > x) return;
            eightways(x0, y0, x, y, [this](long long px, long long py) { plot(px, py); });
        }
        next = std::max(next, to + 1);
    }
}
