// Draws the desktop icon from the toy itself: the recorder's default run, stopped after a few
// frames, shrunk into a square with the window's black picture in the middle.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include <png.h>

#include "app/run.h"
#include "app/scene.h"
#include "kit/headless.h"
#include "kit/picture.h"
#include "tools/record/tour.h"

namespace {

// The moment shown: the circles are falling and spreading, with the rod and the pull in view.
constexpr int frames = 25;
constexpr int side = 256;
constexpr int border = 3;

struct Pixel {
    std::uint8_t r, g, b, a;
};

// A white pixel anywhere under an icon pixel lights it fully, so one-pixel outlines stay solid
// lines after shrinking instead of fading to grey.
std::vector<Pixel> shrink(const Picture& picture) {
    std::vector<Pixel> icon(static_cast<std::size_t>(side) * side, Pixel{0, 0, 0, 0});
    const int inner = side - 2 * border;
    const int innerh = inner * picture.height() / picture.width();
    const int top = (side - innerh) / 2;
    for (int y = top - border; y < top + innerh + border; ++y)
        for (int x = 0; x < side; ++x)
            icon[static_cast<std::size_t>(y) * side + x] = {96, 96, 96, 255};
    for (int v = 0; v < innerh; ++v)
        for (int u = 0; u < inner; ++u) {
            int x0 = u * picture.width() / inner,
                x1 = ((u + 1) * picture.width() + inner - 1) / inner;
            int y0 = v * picture.height() / innerh,
                y1 = ((v + 1) * picture.height() + innerh - 1) / innerh;
            bool lit = false;
            for (int y = y0; y < y1 && !lit; ++y)
                for (int x = x0; x < x1 && !lit; ++x) lit = picture.at(x, y) != Picture::black;
            std::uint8_t c = lit ? 255 : 0;
            icon[static_cast<std::size_t>(top + v) * side + border + u] = {c, c, c, 255};
        }
    return icon;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: verlet-toy-icon OUT.png\n", stderr);
        return 2;
    }
    openwindow();
    Circles circles = startscene();
    run(circles, tourpointer, frames, nullptr);
    std::vector<Pixel> icon = shrink(headless_picture());
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = side;
    image.height = side;
    image.format = PNG_FORMAT_RGBA;
    if (!png_image_write_to_file(&image, argv[1], 0, icon.data(), 0, nullptr)) {
        std::fprintf(stderr, "verlet-toy-icon: cannot write %s: %s\n", argv[1], image.message);
        return 1;
    }
    return 0;
}
