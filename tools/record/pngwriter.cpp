/*
 * Flattens a picture into a packed RGB buffer and hands it to libpng's simplified API, which
 * encodes it onto the caller's stream. The stream stays open, so closing it is left to the caller.
 */
#include "tools/record/pngwriter.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <vector>

#include <png.h>

bool writepng(std::FILE* out, const Picture& picture, std::string& error) {
    int w = picture.width();
    int h = picture.height();
    std::vector<std::uint8_t> rgb(static_cast<std::size_t>(w) * h * 3);
    std::size_t n = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::uint32_t p = picture.at(x, y);
            // Red sits in bits 16 to 23, green in 8 to 15, blue in 0 to 7: 0x00FF8001 gives 255,
            // 128, 1.
            rgb[n++] = static_cast<std::uint8_t>(p >> 16);
            rgb[n++] = static_cast<std::uint8_t>(p >> 8);
            rgb[n++] = static_cast<std::uint8_t>(p);
        }
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(w);
    image.height = static_cast<png_uint_32>(h);
    image.format = PNG_FORMAT_RGB;
    if (!png_image_write_to_stdio(&image, out, 0, rgb.data(), 0, nullptr)) {
        // libpng says "Write Error" where the stream knows why.
        error = std::ferror(out) && errno ? std::strerror(errno) : image.message;
        png_image_free(&image);
        return false;
    }
    return true;
}
