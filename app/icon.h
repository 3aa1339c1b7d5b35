#pragma once

// The toy's icon: two circles joined by a rod, white on a black rounded square. It is drawn
// rather than shrunk from a picture, so that it reads at 16 pixels as well as at 256.

#include <cstdint>
#include <string>
#include <vector>

// The icon at size by size pixels, row by row, each 0xAARRGGBB with straight alpha; edges are
// anti-aliased, and strokes never get thinner than one and a half pixels.
std::vector<std::uint32_t> drawicon(int size);

// The same design as an SVG document of 256 by 256 units.
std::string iconsvg();
