#include <fuzzer/FuzzedDataProvider.h>

#include <climits>
#include <cstddef>
#include <cstdint>

#include "fuzz/check.h"
#include "kit/picture.h"

// Draws any lines and circles, with any coordinates and radii, on a small picture and, moved
// by a margin, on a bigger one around it. ASan catches a write outside the small picture's
// pixels; the comparison catches one that lands on the wrong pixel inside them, such as a
// column past the edge wrapping into the next row. Clearing must leave both all black.

namespace {

constexpr int margin = 8;

// Mostly coordinates near the picture, where clipping decides, and sometimes any int at all.
int coordinate(FuzzedDataProvider& in) {
    if (in.ConsumeBool()) return in.ConsumeIntegral<int>();
    return in.ConsumeIntegralInRange<int>(-80, 120);
}

// Whether v + margin is still an int, so the bigger picture can draw the same shape.
bool movable(int v) {
    return v <= INT_MAX - margin;
}

void checkblack(const Picture& f, const char* what) {
    for (int y = 0; y < f.height(); ++y)
        for (int x = 0; x < f.width(); ++x) FUZZ_CHECK(f.at(x, y) == Picture::black, what);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    int w = in.ConsumeIntegralInRange<int>(0, 48);
    int h = in.ConsumeIntegralInRange<int>(0, 48);
    Picture small(w, h);
    Picture big(w + 2 * margin, h + 2 * margin);
    // Once a shape cannot be moved by the margin the two pictures part ways for good.
    bool alike = true;
    while (in.remaining_bytes() > 0) {
        switch (in.ConsumeIntegralInRange<int>(0, 4)) {
            case 0: {
                small.clear();
                big.clear();
                checkblack(small, "clear blacks out the small picture");
                checkblack(big, "clear blacks out the big picture");
                alike = true;
                break;
            }
            case 1:
            case 2: {
                int x1 = coordinate(in), y1 = coordinate(in);
                int x2 = coordinate(in), y2 = coordinate(in);
                small.line(x1, y1, x2, y2);
                if (movable(x1) && movable(y1) && movable(x2) && movable(y2))
                    big.line(x1 + margin, y1 + margin, x2 + margin, y2 + margin);
                else
                    alike = false;
                break;
            }
            default: {
                int cx = coordinate(in), cy = coordinate(in);
                int r = in.ConsumeBool() ? in.ConsumeIntegral<int>()
                                         : in.ConsumeIntegralInRange<int>(-2, 100);
                small.circle(cx, cy, r);
                if (movable(cx) && movable(cy))
                    big.circle(cx + margin, cy + margin, r);
                else
                    alike = false;
                break;
            }
        }
    }
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            std::uint32_t p = small.at(x, y);
            FUZZ_CHECK(p == Picture::black || p == Picture::white, "only black and white");
            if (alike)
                FUZZ_CHECK(p == big.at(x + margin, y + margin),
                           "the small picture is the middle of the big one");
        }
    }
    small.clear();
    big.clear();
    checkblack(small, "a final clear blacks out the small picture");
    checkblack(big, "a final clear blacks out the big picture");
    return 0;
}
