#pragma once

#include <cstdint>

#include "kit/backend.h"

// The picture shown larger than itself, for a back end whose drawing area is larger than the
// picture (kit/zoom.h, or a window that fills the screen): each picture pixel a square of
// scale x scale screen pixels, with no smoothing, the picture centred on black.
namespace kit {

struct View {
    // Each picture pixel a square of scale x scale; the picture's corner at (left, top) of a
    // drawing area across x down. scale 0: the picture does not fit the area.
    int scale = 1, left = 0, top = 0, across = 0, down = 0;

    // The picture as it is, filling the area.
    bool plain(int width, int height) const {
        return scale == 1 && across == width && down == height;
    }
    // A place in the drawing area as a picture pixel; -1 on an axis where it lies before the
    // picture (past it, the caller compares with the picture's size).
    int picturex(int x) const { return x < left ? -1 : (x - left) / scale; }
    int picturey(int y) const { return y < top ? -1 : (y - top) / scale; }
    // A rectangle of the picture as the rectangle of the area that shows it.
    Rect onarea(const Rect& r) const {
        return {left + r.x * scale, top + r.y * scale, r.width * scale, r.height * scale};
    }
};

// The view of a width x height picture in an area of across x down: the largest whole scale at
// which it fits, centred (the left and top margins take the smaller half of an odd pixel).
View fitview(int width, int height, int across, int down);

// Writes rectangle r of the picture (pixels, width wide, 0x00RRGGBB) into the area's pixels
// (`area`, rows of view.across), each pixel or-ed with `orbits` and made a square of the view's
// scale.
void scalerect(const std::uint32_t* pixels, int width, const Rect& r, const View& view,
               std::uint32_t* area, std::uint32_t orbits);

}  // namespace kit
