#pragma once

#include <cstdint>

#include "kit/backend.h"
#include "kit/shapes.h"

// The picture shown at another size than its own, for a back end whose drawing area differs
// from the picture (kit/zoom.h, or a window that fills the screen). At a whole scale each picture
// pixel is a square of scale x scale screen pixels (scalerect). At any other scale the frame's
// own shapes are drawn again in the area's pixels (drawview), each stroke a whole number of
// pixels wide, so no stroke breaks up or thins out on one side. The picture sits centred; where
// the area leaves margins beside it, a thin grey wall marks its edge.
namespace kit {

struct View {
    // The area's pixels per picture pixel, any positive factor (0: the picture does not fit); the
    // picture's corner at (left, top) of a drawing area across x down, where it covers shownwidth
    // x shownheight pixels (0: the picture's size times the whole scale).
    double scale = 1;
    int left = 0, top = 0, across = 0, down = 0;
    int shownwidth = 0, shownheight = 0;

    // The scale when it is a whole number, else 0.
    int whole() const {
        int s = static_cast<int>(scale);
        return s >= 1 && s == scale ? s : 0;
    }
    // The picture as it is, filling the area.
    bool plain(int width, int height) const {
        return scale == 1 && across == width && down == height;
    }
    // A place in the drawing area as a picture pixel: the one whose scaled square holds the
    // place's pixel's centre; -1 on an axis where it lies before the picture (past it, the
    // caller compares with the picture's size).
    int picturex(int x) const { return x < left ? -1 : topicture(x - left); }
    int picturey(int y) const { return y < top ? -1 : topicture(y - top); }
    // A rectangle of the picture as the rectangle of the area that shows it: at a whole scale
    // exactly its squares; otherwise also every pixel a stroke through it may reach, cut at the
    // area's edges.
    Rect onarea(const Rect& r) const;

private:
    int topicture(int offset) const {
        double p = (offset + 0.5) / scale;
        // Past any picture, and never a double too large for an int.
        return p < 1e9 ? static_cast<int>(p) : 1000000000;
    }
};

// The view of a width x height picture in an area of across x down: the largest whole scale at
// which it fits, centred (the left and top margins take the smaller half of an odd pixel).
View fitview(int width, int height, int across, int down);

// The view that fills as much of an area as the picture's shape allows: the largest scale,
// whole or not, at which it fits, centred as fitview centres. Scale 0 for an empty picture or
// area.
View fillview(int width, int height, int across, int down);

// The stroke's width in the area's pixels at this scale: the scale rounded, at least 1.
int strokewidth(double scale);

// Writes rectangle r of the picture (pixels, width wide, 0x00RRGGBB) into the area's pixels
// (`area`, rows of view.across), each pixel or-ed with `orbits` and made a square of the view's
// whole scale.
void scalerect(const std::uint32_t* pixels, int width, const Rect& r, const View& view,
               std::uint32_t* area, std::uint32_t orbits);

// The pixel values a view is drawn in, in the area's own format.
struct Inks {
    std::uint32_t white, black, wall;
};

// Draws what the view shows in rectangle clip of the area (rows of `stride` pixels): the
// margins black but for the wall around the picture, and over the picture's place the frame's
// shapes in white on black. When the shapes overflowed, the picture's own pixels (width x height,
// 0x00RRGGBB, black or not) stand in for them, each area pixel the picture pixel under its centre.
// Nothing outside clip, or outside the area, is written.
void drawview(const Shapes& shapes, const std::uint32_t* pixels, int width, int height,
              const View& view, std::uint32_t* area, int stride, const Rect& clip,
              const Inks& inks);

}  // namespace kit
