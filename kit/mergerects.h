#pragma once

#include "kit/backend.h"

namespace kit {

// Merges rectangles whose union covers at most `slack` pixels more than the two do, until no two
// more can be, and returns how many are left at the front of `rects`. A page's canvas pays more
// for each put than for a few hundred pixels of it, and a frame changes circles' outlines a row
// of tiles at a time, so most of a circle's rows become one rectangle. Every pixel of the given
// rectangles stays covered, and each merge adds at most `slack` pixels.
int mergerects(Rect* rects, int count, long long slack);

// The slack for a page's canvas: in Chromium a put costs about what a few thousand of its pixels
// do, so both page back ends merge what costs up to this many more.
constexpr long long pageputcost = 4096;

}  // namespace kit
