#include "kit/mergerects.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

using kit::Rect;

long long area(const Rect& r) {
    return static_cast<long long>(r.width) * r.height;
}

bool inside(int x, int y, const Rect& r) {
    return x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height;
}

// What every merge must keep: each given pixel covered, no more rectangles than given, and no
// more area than the given ones' plus the slack for each merge made.
void checkmerged(const std::vector<Rect>& given, const std::vector<Rect>& merged, long long slack,
                 const std::string& what) {
    ASSERT_LE(merged.size(), given.size()) << what;
    long long before = 0, after = 0;
    for (const Rect& r : given) before += area(r);
    for (const Rect& r : merged) after += area(r);
    EXPECT_LE(after, before + slack * static_cast<long long>(given.size() - merged.size())) << what;
    for (const Rect& g : given)
        for (int y = g.y; y < g.y + g.height; ++y)
            for (int x = g.x; x < g.x + g.width; ++x) {
                bool covered = false;
                for (const Rect& m : merged) covered = covered || inside(x, y, m);
                ASSERT_TRUE(covered) << what << ": pixel (" << x << ", " << y << ") lost";
            }
}

std::vector<Rect> merge(std::vector<Rect> rects, long long slack) {
    rects.resize(static_cast<std::size_t>(
        kit::mergerects(rects.data(), static_cast<int>(rects.size()), slack)));
    return rects;
}

struct Case {
    const char* what;
    long long slack;
    std::vector<Rect> given;
    std::vector<Rect> expected;
};

bool same(const Rect& a, const Rect& b) {
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

TEST(MergeRects, MergesWhatCostsLittleAndKeepsTheRestApart) {
    const Case cases[] = {
        {"nothing", 1024, {}, {}},
        {"one", 1024, {{5, 6, 7, 8}}, {{5, 6, 7, 8}}},
        {"the same twice", 0, {{5, 6, 7, 8}, {5, 6, 7, 8}}, {{5, 6, 7, 8}}},
        // Two rows of a circle's outline, a row of tiles each: one put.
        {"rows of an outline", 1024, {{100, 40, 20, 8}, {96, 48, 28, 8}}, {{96, 40, 28, 16}}},
        // Two circles across the picture: joining them would put 200,000 more pixels.
        {"far apart",
         1024,
         {{0, 0, 40, 40}, {600, 400, 40, 40}},
         {{0, 0, 40, 40}, {600, 400, 40, 40}}},
        // The first and the last meet only once the middle one has grown the first.
        {"a chain", 64, {{0, 0, 8, 8}, {40, 0, 8, 8}, {8, 0, 32, 8}}, {{0, 0, 48, 8}}},
        // No slack: only rectangles that tile their union exactly merge.
        {"side by side, no slack", 0, {{0, 0, 8, 8}, {8, 0, 8, 8}}, {{0, 0, 16, 8}}},
        {"diagonal, no slack", 0, {{0, 0, 8, 8}, {8, 8, 8, 8}}, {{0, 0, 8, 8}, {8, 8, 8, 8}}},
        // Exactly the slack more is merged; one pixel over is not.
        {"at the slack", 64, {{0, 0, 8, 8}, {16, 0, 8, 8}}, {{0, 0, 24, 8}}},
        {"past the slack", 63, {{0, 0, 8, 8}, {16, 0, 8, 8}}, {{0, 0, 8, 8}, {16, 0, 8, 8}}},
    };
    for (const Case& c : cases) {
        std::vector<Rect> merged = merge(c.given, c.slack);
        checkmerged(c.given, merged, c.slack, c.what);
        ASSERT_EQ(merged.size(), c.expected.size()) << c.what;
        for (const Rect& e : c.expected) {
            bool found = false;
            for (const Rect& m : merged) found = found || same(m, e);
            EXPECT_TRUE(found) << c.what << ": no rectangle " << e.x << "," << e.y << " " << e.width
                               << "x" << e.height;
        }
    }
}

// Frames of many small rectangles anywhere on an 800x600 picture, from a fixed seed: whatever
// is merged, nothing is lost and no merge costs more than the slack.
TEST(MergeRects, AnyFrameKeepsEveryPixelCovered) {
    std::mt19937 random(12345);
    for (int frame = 0; frame < 200; ++frame) {
        std::uniform_int_distribution<int> many(1, 120), x(0, 790), y(0, 590), side(1, 10);
        std::vector<Rect> given;
        for (int n = many(random); n > 0; --n)
            given.push_back({x(random), y(random), side(random), side(random)});
        long long slack = frame % 2 ? 1024 : 16;
        checkmerged(given, merge(given, slack), slack, "frame " + std::to_string(frame));
    }
}

}  // namespace
