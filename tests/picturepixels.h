#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "kit/picture.h"

// Every pixel of a picture, row by row, written out from its tiles' masks as a window's frames
// are: for tests that compare or hash whole pictures.
inline std::vector<std::uint32_t> picturepixels(const Picture& picture) {
    std::vector<std::uint64_t> masks(static_cast<std::size_t>(picture.tilecols()) *
                                     static_cast<std::size_t>(picture.tilerows()));
    for (std::size_t t = 0; t < masks.size(); ++t) masks[t] = picture.inkmask(static_cast<int>(t));
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(picture.width()) *
                                      static_cast<std::size_t>(picture.height()));
    Picture::writetiles(masks, picture.width(), picture.height(), pixels.data());
    return pixels;
}
