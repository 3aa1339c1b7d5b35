#include "kit/scaling.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "kit/picture.h"

// The picture shown larger than itself: the view that fits an area, places read back in picture
// pixels, and rectangles copied as squares.
namespace {

struct Fit {
    const char* name;
    int width, height, across, down;
    int scale, left, top;
};

void PrintTo(const Fit& c, std::ostream* os) {
    *os << c.name;
}

class FitView : public testing::TestWithParam<Fit> {};

// Worked by hand: the largest whole scale on both axes, the margins halved, the odd pixel right
// or below.
TEST_P(FitView, LargestWholeScaleCentred) {
    const Fit& c = GetParam();
    kit::View v = kit::fitview(c.width, c.height, c.across, c.down);
    EXPECT_EQ(v.scale, c.scale);
    if (c.scale == 0) return;
    EXPECT_EQ(v.left, c.left);
    EXPECT_EQ(v.top, c.top);
    EXPECT_EQ(v.across, c.across);
    EXPECT_EQ(v.down, c.down);
    EXPECT_EQ(v.plain(c.width, c.height), c.scale == 1 && c.left == 0 && c.top == 0 &&
                                              c.across == c.width && c.down == c.height);
}

INSTANTIATE_TEST_SUITE_P(Table, FitView,
                         testing::Values(Fit{"same_size", 800, 600, 800, 600, 1, 0, 0},
                                         Fit{"zoom_two", 800, 600, 1600, 1200, 2, 0, 0},
                                         Fit{"screen_1920x1080", 800, 600, 1920, 1080, 1, 560, 240},
                                         Fit{"screen_1920x1280", 800, 600, 1920, 1280, 2, 160, 40},
                                         Fit{"screen_3840x2160", 800, 600, 3840, 2160, 3, 720, 180},
                                         Fit{"odd_margin", 800, 600, 801, 601, 1, 0, 0},
                                         Fit{"odd_margin_wide", 800, 600, 1603, 1205, 2, 1, 2},
                                         Fit{"too_small", 800, 600, 799, 600, 0, 0, 0},
                                         Fit{"no_picture", 0, 600, 800, 600, 0, 0, 0}),
                         [](const testing::TestParamInfo<Fit>& i) { return i.param.name; });

// Places of the area as picture pixels: the margins before the picture are -1, each square of
// the scale one pixel.
TEST(ViewPlaces, AreaToPicture) {
    kit::View v{2, 160, 40, 1920, 1280};
    struct Case {
        int x, y, px, py;
    };
    const Case cases[] = {{160, 40, 0, 0},       {161, 41, 0, 0}, {162, 42, 1, 1},
                          {159, 39, -1, -1},     {0, 0, -1, -1},  {1759, 1239, 799, 599},
                          {1760, 1240, 800, 600}};
    for (const Case& c : cases) {
        EXPECT_EQ(v.picturex(c.x), c.px) << c.x;
        EXPECT_EQ(v.picturey(c.y), c.py) << c.y;
    }
    kit::Rect r = v.onarea(kit::Rect{3, 5, 10, 1});
    EXPECT_EQ(r.x, 166);
    EXPECT_EQ(r.y, 50);
    EXPECT_EQ(r.width, 20);
    EXPECT_EQ(r.height, 2);
}

// A 3x2 picture's rectangle of its right two columns, scaled by 3 into a 12x8 area at (1, 1):
// each pixel a 3x3 square with the bits or-ed in, and nothing else of the area touched.
TEST(ScaleRect, EachPixelASquare) {
    const std::vector<std::uint32_t> picture{1, 2, 3, 4, 5, 6};
    kit::View v{3, 1, 1, 12, 8};
    std::vector<std::uint32_t> area(12 * 8, 0xAA);
    kit::scalerect(picture.data(), 3, kit::Rect{1, 0, 2, 2}, v, area.data(), 0x100);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 12; ++x) {
            std::uint32_t want = 0xAA;
            if (x >= 4 && x < 10 && y >= 1 && y < 7)
                want = picture[static_cast<std::size_t>((y - 1) / 3 * 3 + (x - 1) / 3)] | 0x100;
            EXPECT_EQ(area[static_cast<std::size_t>(y * 12 + x)], want)
                << "(" << x << ", " << y << ")";
        }
}

}  // namespace

// The view that fills an area, whole scale or not, and the frame's shapes drawn again at it.
namespace {

struct Fill {
    const char* name;
    int across, down;
    int left, top, shownwidth, shownheight;
    double scale;
};

void PrintTo(const Fill& c, std::ostream* os) {
    *os << c.name;
}

class FillView : public testing::TestWithParam<Fill> {};

// Worked by hand for an 800x600 picture: the limiting side shown whole, the other 4:3 of it
// rounded down, centred as the whole-scale view is.
TEST_P(FillView, LargestAreaOfThePicturesShape) {
    const Fill& c = GetParam();
    kit::View v = kit::fillview(800, 600, c.across, c.down);
    EXPECT_DOUBLE_EQ(v.scale, c.scale);
    if (c.scale == 0) return;
    EXPECT_EQ(v.left, c.left);
    EXPECT_EQ(v.top, c.top);
    EXPECT_EQ(v.shownwidth, c.shownwidth);
    EXPECT_EQ(v.shownheight, c.shownheight);
    EXPECT_EQ(v.across, c.across);
    EXPECT_EQ(v.down, c.down);
}

INSTANTIATE_TEST_SUITE_P(
    Table, FillView,
    testing::Values(Fill{"screen_1920x1080", 1920, 1080, 240, 0, 1440, 1080, 1.8},
                    Fill{"screen_1920x1280", 1920, 1280, 107, 0, 1706, 1280, 1280.0 / 600},
                    Fill{"screen_1366x768", 1366, 768, 171, 0, 1024, 768, 1.28},
                    Fill{"room_1280x688", 1280, 688, 181, 0, 917, 688, 688.0 / 600},
                    Fill{"phone_390x620", 390, 620, 0, 164, 390, 292, 0.4875},
                    Fill{"zoom_two", 1600, 1200, 0, 0, 1600, 1200, 2},
                    Fill{"same_size", 800, 600, 0, 0, 800, 600, 1},
                    Fill{"no_area", 0, 600, 0, 0, 0, 0, 0}),
    [](const testing::TestParamInfo<Fill>& i) { return i.param.name; });

constexpr std::uint32_t white = 0xFFFFFF, black = 0, wall = 0x606060, unset = 0xABCDEF;
constexpr kit::Inks inks{white, black, wall};

// An area of across x down with a guard band of `guard` pixels all round, all unset.
struct Canvas {
    int across, down, guard;
    std::vector<std::uint32_t> pixels;

    Canvas(int a, int d, int g = 4)
        : across(a),
          down(d),
          guard(g),
          pixels(static_cast<std::size_t>(a + 2 * g) * (d + 2 * g), unset) {}
    int stride() const { return across + 2 * guard; }
    std::uint32_t* area() {
        return pixels.data() + static_cast<std::size_t>(guard) * stride() + guard;
    }
    std::uint32_t at(int x, int y) const {
        return pixels[static_cast<std::size_t>(y + guard) * stride() + x + guard];
    }
    bool lit(int x, int y) const {
        return x >= 0 && y >= 0 && x < across && y < down && at(x, y) == white;
    }
    void draw(const kit::Shapes& shapes, const kit::View& v, int width, int height,
              const std::vector<std::uint32_t>& picture = {}) {
        kit::drawview(shapes, picture.data(), width, height, v, area(), stride(),
                      kit::Rect{0, 0, across, down}, inks);
    }
};

// Groups of lit pixels touching at a side or a corner.
int litgroups(const Canvas& c) {
    std::vector<unsigned char> seen(static_cast<std::size_t>(c.across) * c.down, 0);
    int groups = 0;
    std::vector<std::pair<int, int>> todo;
    for (int y = 0; y < c.down; ++y)
        for (int x = 0; x < c.across; ++x) {
            if (!c.lit(x, y) || seen[static_cast<std::size_t>(y) * c.across + x]) continue;
            ++groups;
            todo.push_back({x, y});
            seen[static_cast<std::size_t>(y) * c.across + x] = 1;
            while (!todo.empty()) {
                auto [px, py] = todo.back();
                todo.pop_back();
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        int nx = px + dx, ny = py + dy;
                        if (!c.lit(nx, ny) || seen[static_cast<std::size_t>(ny) * c.across + nx])
                            continue;
                        seen[static_cast<std::size_t>(ny) * c.across + nx] = 1;
                        todo.push_back({nx, ny});
                    }
            }
        }
    return groups;
}

// Groups of unlit pixels touching at a side: a closed ring leaves two, its inside and outside.
int darkgroups(const Canvas& c) {
    std::vector<unsigned char> seen(static_cast<std::size_t>(c.across) * c.down, 0);
    int groups = 0;
    std::vector<std::pair<int, int>> todo;
    auto dark = [&](int x, int y) {
        return x >= 0 && y >= 0 && x < c.across && y < c.down && !c.lit(x, y) &&
               !seen[static_cast<std::size_t>(y) * c.across + x];
    };
    for (int y = 0; y < c.down; ++y)
        for (int x = 0; x < c.across; ++x) {
            if (!dark(x, y)) continue;
            ++groups;
            todo.push_back({x, y});
            seen[static_cast<std::size_t>(y) * c.across + x] = 1;
            while (!todo.empty()) {
                auto [px, py] = todo.back();
                todo.pop_back();
                const int steps[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
                for (auto& s : steps)
                    if (dark(px + s[0], py + s[1])) {
                        seen[static_cast<std::size_t>(py + s[1]) * c.across + px + s[0]] = 1;
                        todo.push_back({px + s[0], py + s[1]});
                    }
            }
        }
    return groups;
}

// The lit length along a ray from (cx, cy) at angle a, sampled finely: from the first lit
// sample to the last.
double thickness(const Canvas& c, double cx, double cy, double a) {
    double first = -1, last = -1;
    for (double t = 0; t < c.across + c.down; t += 0.02) {
        double x = cx + t * std::cos(a), y = cy + t * std::sin(a);
        if (x < 0 || y < 0 || x >= c.across || y >= c.down) break;
        if (!c.lit(static_cast<int>(x), static_cast<int>(y))) continue;
        if (first < 0) first = t;
        last = t;
    }
    return first < 0 ? 0 : last - first;
}

struct Ring {
    const char* name;
    double scale;
    int radius;
};

void PrintTo(const Ring& c, std::ostream* os) {
    *os << c.name;
}

class RingAtScale : public testing::TestWithParam<Ring> {};

// A circle drawn at a scale that is no whole number is one ring: its pixels all joined, its
// inside shut off from its outside, and about a stroke's width thick all the way round. The
// stroke is the scale rounded, so the ring's thickness along any ray from its centre lies within
// a pixel's diagonal of it.
TEST_P(RingAtScale, ConnectedClosedAndEven) {
    const Ring& c = GetParam();
    const int width = 2 * c.radius + 9, height = width;
    const kit::View v{c.scale,
                      3,
                      2,
                      static_cast<int>(width * c.scale) + 6,
                      static_cast<int>(height * c.scale) + 4,
                      static_cast<int>(width * c.scale),
                      static_cast<int>(height * c.scale)};
    kit::Shapes shapes;
    const int centre = c.radius + 4;
    shapes.circle(centre, centre, c.radius);
    Canvas canvas(v.across, v.down);
    canvas.draw(shapes, v, width, height);
    EXPECT_EQ(litgroups(canvas), 1) << "the ring falls apart";
    EXPECT_EQ(darkgroups(canvas), 2) << "the ring does not close";
    const double cx = v.left + (centre + 0.5) * c.scale, cy = v.top + (centre + 0.5) * c.scale;
    const double w = kit::strokewidth(c.scale);
    double thinnest = 1e9, thickest = 0;
    for (int degree = 0; degree < 360; ++degree) {
        double t = thickness(canvas, cx, cy, degree * 3.14159265358979 / 180);
        thinnest = std::min(thinnest, t);
        thickest = std::max(thickest, t);
    }
    EXPECT_GE(thinnest, w - 1.25) << "a side thinner than the stroke";
    EXPECT_LE(thickest, w + 1.5) << "a side thicker than the stroke";
}

INSTANTIATE_TEST_SUITE_P(
    Scales, RingAtScale,
    testing::Values(Ring{"scale_0_6_radius_20", 0.6, 20},
                    Ring{"scale_0_4875_radius_30", 0.4875, 30},
                    Ring{"scale_1_28_radius_7", 1.28, 7}, Ring{"scale_1_5_radius_3", 1.5, 3},
                    Ring{"scale_1_5_radius_20", 1.5, 20}, Ring{"scale_1_8_radius_25", 1.8, 25},
                    Ring{"scale_2_37_radius_2", 2.37, 2}, Ring{"scale_2_37_radius_25", 2.37, 25},
                    Ring{"scale_2_5_radius_11", 2.5, 11}, Ring{"scale_3_3_radius_9", 3.3, 9},
                    Ring{"scale_4_71_radius_30", 4.71, 30},
                    // The views whose strokes were looked at: the phone, the phone sideways, the
                    // laptop at 1.5 and the 1920x1080 page (876, 642, 1032 and 968 rows over 600).
                    Ring{"scale_1_46_radius_16", 1.46, 16}, Ring{"scale_1_07_radius_16", 1.07, 16},
                    Ring{"scale_1_72_radius_38", 1.72, 38},
                    Ring{"scale_1_6133_radius_10", 968.0 / 600, 10}),
    [](const testing::TestParamInfo<Ring>& i) { return i.param.name; });

// Worked by hand at scale 2.5 from the area's corner: a stroke of 3. The line from (1, 1) to
// (3, 1) runs from centre 3.75 to centre 8.75 at height 3.75, its ends 1.5 beyond them: pixel
// centres from 2.25 up to 10.25 across and from 2.25 up to 5.25 down, columns 2 to 9 and rows 2
// to 4. A circle of radius 0 at (5, 4) is the stroke's square on centre (13.75, 11.25): columns
// 12 to 14, rows 10 to 12.
TEST(DrawView, LineEndsAndADotWorkedByHand) {
    const kit::View v{2.5, 0, 0, 20, 16, 20, 16};
    kit::Shapes shapes;
    shapes.line(1, 1, 3, 1);
    shapes.circle(5, 4, 0);
    Canvas canvas(20, 16);
    canvas.draw(shapes, v, 8, 6);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 20; ++x) {
            bool line = x >= 2 && x <= 9 && y >= 2 && y <= 4;
            bool dot = x >= 12 && x <= 14 && y >= 10 && y <= 12;
            EXPECT_EQ(canvas.at(x, y), line || dot ? white : black) << "(" << x << ", " << y << ")";
        }
}

// A diagonal at scale 1.8 (a stroke of 2): one group of pixels from end to end, each end's
// centre lit and nothing lit farther than half a stroke beyond either end.
TEST(DrawView, DiagonalIsJoinedToItsEnds) {
    const kit::View v{1.8, 0, 0, 90, 72, 90, 72};
    kit::Shapes shapes;
    shapes.line(2, 3, 45, 37);
    Canvas canvas(90, 72);
    canvas.draw(shapes, v, 50, 40);
    EXPECT_EQ(litgroups(canvas), 1);
    const double ax = 2.5 * 1.8, ay = 3.5 * 1.8, bx = 45.5 * 1.8, by = 37.5 * 1.8;
    EXPECT_TRUE(canvas.lit(static_cast<int>(ax), static_cast<int>(ay)));
    EXPECT_TRUE(canvas.lit(static_cast<int>(bx), static_cast<int>(by)));
    const double length = std::hypot(bx - ax, by - ay);
    for (int y = 0; y < 72; ++y)
        for (int x = 0; x < 90; ++x) {
            if (!canvas.lit(x, y)) continue;
            double along = ((x + 0.5 - ax) * (bx - ax) + (y + 0.5 - ay) * (by - ay)) / length;
            EXPECT_GE(along, -1.0) << "(" << x << ", " << y << ")";
            EXPECT_LE(along, length + 1.0) << "(" << x << ", " << y << ")";
        }
}

// Shapes far outside, huge or reaching past every edge, drawn into a clip inside the area:
// nothing outside the clip is written, nor outside the area when the clip reaches past it.
TEST(DrawView, NothingWrittenOutsideTheClip) {
    const kit::View v{1.7, 5, 3, 60, 40, 50, 34};
    kit::Shapes shapes;
    shapes.circle(10, 10, 1000000);
    shapes.circle(-5, -5, 12);
    shapes.circle(2147483000, 10, 5);
    shapes.line(-2147483000, -5, 2147483000, 30);
    shapes.line(0, 0, 29, 19);
    shapes.circle(15, 10, 8);
    struct Case {
        const char* name;
        kit::Rect clip;
    };
    const Case cases[] = {{"inside", {10, 7, 20, 15}},
                          {"past_every_edge", {-30, -30, 200, 200}},
                          {"margin_only", {0, 0, 4, 40}},
                          {"empty", {20, 20, 0, 5}}};
    for (const Case& k : cases) {
        Canvas canvas(60, 40);
        kit::drawview(shapes, nullptr, 30, 20, v, canvas.area(), canvas.stride(), k.clip, inks);
        for (int y = -canvas.guard; y < 40 + canvas.guard; ++y)
            for (int x = -canvas.guard; x < 60 + canvas.guard; ++x) {
                bool inside = x >= std::max(0, k.clip.x) && y >= std::max(0, k.clip.y) &&
                              x < std::min(60, k.clip.x + k.clip.width) &&
                              y < std::min(40, k.clip.y + k.clip.height);
                EXPECT_EQ(canvas.at(x, y) != unset, inside)
                    << k.name << " (" << x << ", " << y << ")";
            }
    }
}

// The margins: black, with a wall one stroke wide hugging the picture's place; strokes never
// leave that place. Scale 1.5 in a 40x20 area for a 10x10 picture: the place is columns 12 to 26,
// rows 2 to 16, the wall two pixels round it.
TEST(DrawView, WallAroundThePictureAndStrokesInsideIt) {
    const kit::View v{1.5, 12, 2, 40, 20, 15, 15};
    kit::Shapes shapes;
    shapes.line(-5, 4, 20, 4);
    shapes.circle(5, 5, 9);
    Canvas canvas(40, 20);
    canvas.draw(shapes, v, 10, 10);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 40; ++x) {
            bool place = x >= 12 && x < 27 && y >= 2 && y < 17;
            bool walled = x >= 10 && x < 29 && y >= 0 && y < 19;
            std::uint32_t got = canvas.at(x, y);
            if (place) {
                EXPECT_TRUE(got == white || got == black) << "(" << x << ", " << y << ")";
            } else {
                EXPECT_EQ(got, walled ? wall : black) << "(" << x << ", " << y << ")";
            }
        }
    // The line across the middle runs from wall to wall.
    EXPECT_EQ(canvas.at(12, 8), white);
    EXPECT_EQ(canvas.at(26, 8), white);
}

// A program that draws more than the list keeps: the picture's own pixels stand in, each area
// pixel the picture pixel under its centre. Scale 1.5: area column 4 has its centre at 4.5, in
// picture column 3; column 3's centre 3.5 is in picture column 2.
TEST(DrawView, OverflowedShapesShowThePicturesPixels) {
    kit::Shapes shapes;
    for (std::size_t i = 0; i <= kit::Shapes::most; ++i) shapes.line(0, 0, 0, 0);
    ASSERT_TRUE(shapes.overflowed());
    ASSERT_TRUE(shapes.list().empty());
    std::vector<std::uint32_t> picture(4 * 4, 0);
    picture[1 * 4 + 3] = white;
    const kit::View v{1.5, 0, 0, 6, 6, 6, 6};
    Canvas canvas(6, 6);
    canvas.draw(shapes, v, 4, 4, picture);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x) {
            bool lit = x >= 4 && y >= 1 && y <= 2;
            EXPECT_EQ(canvas.at(x, y), lit ? white : black) << "(" << x << ", " << y << ")";
        }
    shapes.clear();
    EXPECT_FALSE(shapes.overflowed());
}

// A circle moved by a pixel and a line swung: drawing again only the area that onarea gives for
// each picture pixel that changed leaves the same area as drawing the new frame whole.
TEST(DrawView, RedrawingTheChangedPixelsEqualsDrawingWhole) {
    const int width = 80, height = 60;
    for (double scale : {0.6, 1.28, 1.8, 2.37}) {
        const kit::View v = kit::fillview(width, height, static_cast<int>(width * scale) + 7,
                                          static_cast<int>(height * scale));
        kit::Shapes before, after;
        Picture was(width, height), now(width, height);
        before.circle(30, 30, 12);
        was.circle(30, 30, 12);
        after.circle(31, 30, 12);
        now.circle(31, 30, 12);
        before.circle(60, 20, 5);
        was.circle(60, 20, 5);
        after.circle(60, 21, 5);
        now.circle(60, 21, 5);
        Canvas partial(v.across, v.down), whole(v.across, v.down);
        partial.draw(before, v, width, height);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                if (was.at(x, y) != now.at(x, y))
                    kit::drawview(after, nullptr, width, height, v, partial.area(),
                                  partial.stride(), v.onarea(kit::Rect{x, y, 1, 1}), inks);
        whole.draw(after, v, width, height);
        long differ = 0;
        for (std::size_t i = 0; i < whole.pixels.size(); ++i)
            differ += partial.pixels[i] != whole.pixels[i];
        EXPECT_EQ(differ, 0) << "scale " << scale;
    }
}

}  // namespace
