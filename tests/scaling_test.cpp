#include "kit/scaling.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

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
