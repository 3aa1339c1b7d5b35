#pragma once

// What the recorder's tests and the Windows recorder's image check both read from a GIF giflib
// has decoded: whether it loops, and each frame pasted where it goes.

#include <gif_lib.h>

#include <cstdint>
#include <cstring>
#include <vector>

// Whether the NETSCAPE2.0 extension, then 1 and a count of 0, stands before the first image: a
// loop for ever.
inline bool loopsforever(const SavedImage& first) {
    for (int i = 0; i + 1 < first.ExtensionBlockCount; ++i) {
        const ExtensionBlock& a = first.ExtensionBlocks[i];
        const ExtensionBlock& b = first.ExtensionBlocks[i + 1];
        if (a.Function == APPLICATION_EXT_FUNC_CODE && a.ByteCount == 11 &&
            std::memcmp(a.Bytes, "NETSCAPE2.0", 11) == 0 && b.Function == CONTINUE_EXT_FUNC_CODE &&
            b.ByteCount == 3 && b.Bytes[0] == 1 && b.Bytes[1] == 0 && b.Bytes[2] == 0)
            return true;
    }
    return false;
}

// Pastes the image's rectangle over the picture, as a viewer shows frames left in place: a byte a
// pixel, the palette index as it stands (0 black, 1 white), so a stray index shows. The caller
// has checked the rectangle lies inside the picture.
inline void paste(const SavedImage& image, std::vector<std::uint8_t>& picture, int width) {
    const GifImageDesc& d = image.ImageDesc;
    for (int y = 0; y < d.Height; ++y)
        for (int x = 0; x < d.Width; ++x)
            picture[static_cast<std::size_t>(d.Top + y) * width + d.Left + x] =
                image.RasterBits[static_cast<std::size_t>(y) * d.Width + x];
}
