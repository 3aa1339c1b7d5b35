/*
 * Fits a picture into a drawing area at a whole scale and paints its rectangles there. The View
 * from fitview gives scalerect its scale, margins and row length, so the area must have the size
 * that view was made for.
 */
#include "kit/scaling.h"

#include <algorithm>
#include <cstddef>

namespace kit {

View fitview(int width, int height, int across, int down) {
    if (width <= 0 || height <= 0) return View{0, 0, 0, across, down};
    // Integer division rounds down: 400 x 300 in 1000 x 700 gives min(2, 2) = 2, with margins 100
    // and 50.
    int scale = std::min(across / width, down / height);
    if (scale < 1) return View{0, 0, 0, across, down};
    return View{scale, (across - width * scale) / 2, (down - height * scale) / 2, across, down};
}

// A row of the rectangle is scaled once and copied to the scale's other rows.
void scalerect(const std::uint32_t* pixels, int width, const Rect& r, const View& view,
               std::uint32_t* area, std::uint32_t orbits) {
    // Nothing is clipped, so r must lie inside the picture.
    const int s = view.scale;
    const auto rowlength = static_cast<std::size_t>(r.width) * s;
    for (int y = r.y; y < r.y + r.height; ++y) {
        const std::uint32_t* from = pixels + static_cast<std::size_t>(y) * width + r.x;
        std::uint32_t* row = area + static_cast<std::size_t>(view.top + y * s) * view.across +
                             view.left + static_cast<std::size_t>(r.x) * s;
        for (int x = 0; x < r.width; ++x) std::fill_n(row + x * s, s, from[x] | orbits);
        for (int k = 1; k < s; ++k)
            std::copy_n(row, rowlength, row + static_cast<std::size_t>(k) * view.across);
    }
}

}  // namespace kit
