#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdlib>
#include <new>
#include <set>
#include <string>
#include <utility>

#include "kit/picture.h"

namespace {

using Pixels = std::set<std::pair<int, int>>;

// The white pixels of a picture; anything else than black or white fails the test.
Pixels lit(const Picture& f) {
    Pixels out;
    for (int y = 0; y < f.height(); ++y)
        for (int x = 0; x < f.width(); ++x) {
            std::uint32_t p = f.at(x, y);
            EXPECT_TRUE(p == Picture::white || p == Picture::black) << x << "," << y;
            if (p == Picture::white) out.insert({x, y});
        }
    return out;
}

// The pixels of a picture that fall inside a window of it, moved to the window's origin.
Pixels window(const Pixels& all, int left, int top, int width, int height) {
    Pixels out;
    for (auto [x, y] : all)
        if (x >= left && y >= top && x < left + width && y < top + height)
            out.insert({x - left, y - top});
    return out;
}

std::string show(const Pixels& p) {
    std::string s;
    for (auto [x, y] : p) s += "(" + std::to_string(x) + "," + std::to_string(y) + ")";
    return s;
}

TEST(Picture, StartsBlackAndClearsToBlack) {
    Picture f(8, 6);
    EXPECT_TRUE(lit(f).empty());
    f.line(0, 0, 7, 5);
    f.circle(4, 3, 2);
    EXPECT_FALSE(lit(f).empty());
    f.clear();
    EXPECT_TRUE(lit(f).empty());
}

// A picture with more tiles than an int numbers is refused before anything is allocated, and
// counting the tiles of the widest one overflows nothing (the sanitised run checks).
TEST(Picture, RefusesMoreTilesThanAnIntNumbers) {
    EXPECT_THROW(Picture(INT_MAX, INT_MAX), std::bad_alloc);
    EXPECT_THROW(Picture(8 * 65536, 8 * 32768), std::bad_alloc);
}

struct Segment {
    const char* name;
    int x1, y1, x2, y2;
    Pixels want;
};

TEST(Line, SmallCasesPixelByPixel) {
    const Segment cases[] = {
        {"single point", 3, 2, 3, 2, {{3, 2}}},
        {"horizontal", 1, 1, 4, 1, {{1, 1}, {2, 1}, {3, 1}, {4, 1}}},
        {"vertical upwards", 2, 4, 2, 1, {{2, 1}, {2, 2}, {2, 3}, {2, 4}}},
        {"diagonal", 0, 0, 3, 3, {{0, 0}, {1, 1}, {2, 2}, {3, 3}}},
        {"shallow", 0, 0, 4, 1, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 1}}},
        {"steep", 0, 0, 1, 4, {{0, 0}, {0, 1}, {1, 2}, {1, 3}, {1, 4}}},
        {"shallow leftwards", 4, 1, 0, 0, {{4, 1}, {3, 1}, {2, 0}, {1, 0}, {0, 0}}},
    };
    for (const Segment& c : cases) {
        Picture f(8, 8);
        f.line(c.x1, c.y1, c.x2, c.y2);
        EXPECT_EQ(show(lit(f)), show(c.want)) << c.name;
    }
}

// In every octant: one pixel per step of the major axis, both ends drawn, each pixel within
// half a pixel of the true line, and each step moving at most one pixel on the minor axis.
TEST(Line, EveryOctantIsAThinNearestLine) {
    const int ends[][2] = {{37, 11},   {11, 37},   {-11, 37}, {-37, 11},
                           {-37, -11}, {-11, -37}, {11, -37}, {37, -11}};
    for (const auto& e : ends) {
        const int x1 = 50, y1 = 50, x2 = x1 + e[0], y2 = y1 + e[1];
        const std::string name =
            "octant to (" + std::to_string(e[0]) + "," + std::to_string(e[1]) + ")";
        Picture f(100, 100);
        f.line(x1, y1, x2, y2);
        Pixels p = lit(f);
        const bool steep = std::abs(e[1]) > std::abs(e[0]);
        const int steps = std::max(std::abs(e[0]), std::abs(e[1]));
        EXPECT_EQ(p.size(), static_cast<std::size_t>(steps + 1)) << name;
        EXPECT_TRUE(p.count({x1, y1}) && p.count({x2, y2})) << name << ": endpoints";
        for (auto [x, y] : p) {
            double along = steep ? y - y1 : x - x1;
            double ideal = (steep ? x1 + along * e[0] / e[1] : y1 + along * e[1] / e[0]);
            double minor = steep ? x : y;
            EXPECT_LE(std::fabs(minor - ideal), 0.5) << name << " at " << x << "," << y;
        }
    }
}

// A line clipped by the picture's borders lights exactly the pixels the same line lights on a
// larger picture, however far outside its ends lie.
TEST(Line, ClippingKeepsThePixelsOfTheWholeLine) {
    const Segment cases[] = {
        {"through the left border", -30, 5, 20, 17, {}},
        {"through the top border", 7, -25, 12, 30, {}},
        {"through the right and bottom", 10, 10, 70, 55, {}},
        {"across the whole picture", -45, 60, 75, -30, {}},
        {"steep through both rows", 3, -100, 21, 140, {}},
        {"ends on the last column", 0, 0, 39, 29, {}},
    };
    const int margin = 200, w = 40, h = 30;
    for (const Segment& c : cases) {
        Picture small(w, h), big(w + 2 * margin, h + 2 * margin);
        small.line(c.x1, c.y1, c.x2, c.y2);
        big.line(c.x1 + margin, c.y1 + margin, c.x2 + margin, c.y2 + margin);
        EXPECT_EQ(show(lit(small)), show(window(lit(big), margin, margin, w, h))) << c.name;
    }
}

TEST(Line, FarOutsideCoordinates) {
    const struct {
        const char* name;
        int x1, y1, x2, y2;
        Pixels want;
    } cases[] = {
        {"entirely left", INT_MIN, 0, -1, 5, {}},
        {"entirely below", 0, 6, INT_MAX, INT_MAX, {}},
        {"full row", INT_MIN, 2, INT_MAX, 2, {{0, 2}, {1, 2}, {2, 2}, {3, 2}, {4, 2}, {5, 2}}},
        {"full diagonal",
         INT_MIN,
         INT_MIN,
         INT_MAX,
         INT_MAX,
         {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}}},
        {"steep far column",
         3,
         INT_MIN,
         3,
         INT_MAX,
         {{3, 0}, {3, 1}, {3, 2}, {3, 3}, {3, 4}, {3, 5}}},
        {"passes a corner outside", -5, 3, 3, -5, {}},
    };
    for (const auto& c : cases) {
        Picture f(6, 6);
        f.line(c.x1, c.y1, c.x2, c.y2);
        EXPECT_EQ(show(lit(f)), show(c.want)) << c.name;
    }
}

TEST(Circle, SmallRadiiPixelByPixel) {
    const struct {
        int radius;
        Pixels want;
    } cases[] = {
        {-1, {}},
        {0, {{5, 5}}},
        {1, {{4, 5}, {6, 5}, {5, 4}, {5, 6}}},
        {2,
         {{3, 4},
          {3, 5},
          {3, 6},
          {7, 4},
          {7, 5},
          {7, 6},
          {4, 3},
          {5, 3},
          {6, 3},
          {4, 7},
          {5, 7},
          {6, 7}}},
    };
    for (const auto& c : cases) {
        Picture f(11, 11);
        f.circle(5, 5, c.radius);
        EXPECT_EQ(show(lit(f)), show(c.want)) << "radius " << c.radius;
    }
}

// Each pixel is the nearest to the true circle along its row or column, the outline is the
// same under all eight reflections, and it is closed: every pixel has a neighbour on each side.
TEST(Circle, OutlineIsATrueSymmetricClosedCircle) {
    for (int r : {3, 10, 25, 44}) {
        const int c = 50;
        Picture f(101, 101);
        f.circle(c, c, r);
        Pixels p = lit(f);
        for (auto [x, y] : p) {
            int dx = std::abs(x - c), dy = std::abs(y - c);
            int major = std::max(dx, dy), minor = std::min(dx, dy);
            double ideal = std::sqrt(double(r) * r - double(minor) * minor);
            EXPECT_LE(std::fabs(major - ideal), 0.5) << "radius " << r << " at " << x << "," << y;
            for (auto [mx, my] : {std::pair{2 * c - x, y}, {x, 2 * c - y}, {y, x}})
                EXPECT_TRUE(p.count({mx, my})) << "radius " << r << ": mirror of " << x << "," << y;
            int neighbours = 0;
            for (int ny = -1; ny <= 1; ++ny)
                for (int nx = -1; nx <= 1; ++nx)
                    if ((nx || ny) && p.count({x + nx, y + ny})) ++neighbours;
            EXPECT_GE(neighbours, 2) << "radius " << r << ": gap at " << x << "," << y;
        }
        EXPECT_TRUE(p.count({c + r, c}) && p.count({c, c - r})) << "radius " << r;
    }
}

TEST(Circle, ClippingKeepsThePixelsOfTheWholeCircle) {
    const struct {
        const char* name;
        int x, y, r;
    } cases[] = {
        {"top-left corner", 0, 0, 10},      {"over the right border", 38, 15, 7},
        {"below the bottom", 20, 40, 12},   {"larger than the picture", 20, 15, 44},
        {"centre outside left", -5, 10, 9}, {"just touching the last row", 10, 38, 9},
    };
    const int margin = 100, w = 40, h = 30;
    for (const auto& c : cases) {
        Picture small(w, h), big(w + 2 * margin, h + 2 * margin);
        small.circle(c.x, c.y, c.r);
        big.circle(c.x + margin, c.y + margin, c.r);
        EXPECT_EQ(show(lit(small)), show(window(lit(big), margin, margin, w, h))) << c.name;
    }
}

// For every radius up to well past the toy's, whether the circle lies wholly inside, touches
// the edge as a circle resting on a wall does, or is cut by it: its pixels are exactly those
// whose offset (dx, dy), in one octant dy <= dx, has dx nearest the true circle along the row,
// dx^2 - dx < r^2 - dy^2 <= dx^2 + dx (or dx = 0), mirrored eight ways and kept inside the
// picture.
TEST(Circle, EveryRadiusLightsTheNearestPixels) {
    for (int r = 0; r <= 150; ++r) {
        const int c = r + 2, side = 2 * r + 5;
        const struct {
            const char* name;
            int width, height;
        } pictures[] = {{"inside", side, side},
                        {"touching the right and bottom edges", c + r, c + r},
                        {"cut through the middle", c + 1, side}};
        Pixels want;
        long long rr = static_cast<long long>(r) * r;
        for (long long dy = 0; dy <= r; ++dy)
            for (long long dx = dy; dx <= r; ++dx) {
                long long n = rr - dy * dy;
                // dx = 0 is as near as a row gets: radius 0 is the centre pixel.
                if (!((dx == 0 || dx * dx - dx < n) && n <= dx * dx + dx)) continue;
                for (auto [a, b] : {std::pair{dx, dy}, {dy, dx}})
                    for (int sx : {-1, 1})
                        for (int sy : {-1, 1})
                            want.insert(
                                {static_cast<int>(c + sx * a), static_cast<int>(c + sy * b)});
            }
        for (const auto& p : pictures) {
            Picture f(p.width, p.height);
            f.circle(c, c, r);
            Pixels inside;
            for (auto [x, y] : want)
                if (x < p.width && y < p.height) inside.insert({x, y});
            ASSERT_EQ(show(lit(f)), show(inside)) << "radius " << r << ", " << p.name;
        }
    }
}

// Huge circles cost no more than the rows and columns they cross; a slow walk of the whole
// octant would not finish within the test's time limit.
TEST(Circle, HugeRadiiAndCoordinates) {
    const int R = 1 << 30;
    Pixels column;
    for (int y = 0; y < 60; ++y) column.insert({40, y});
    const struct {
        const char* name;
        int x, y, r;
        Pixels want;
    } cases[] = {
        {"picture inside the ring", 40, 30, INT_MAX, {}},
        {"centre far left, ring through column 40", 40 - R, 30, R, column},
        {"centre at the far corner", INT_MIN, INT_MIN, INT_MAX, {}},
        {"far outside", INT_MAX, INT_MAX, 44, {}},
    };
    for (const auto& c : cases) {
        Picture f(80, 60);
        f.circle(c.x, c.y, c.r);
        EXPECT_EQ(show(lit(f)), show(c.want)) << c.name;
    }
}

}  // namespace
