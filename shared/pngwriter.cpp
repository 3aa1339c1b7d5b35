/*
 * Turns 32-bit pixels into a PNG through libpng's simplified API, to a stream or to memory. Both
 * writers first have prepare unpack the pixels into tightly packed bytes, then give libpng that
 * buffer with a row stride of 0. Prepared holds the description and the bytes together, so it has
 * to outlive the write.
 */
#include "shared/pngwriter.h"

#include <cerrno>
#include <cstring>

#include <png.h>

namespace {

// libpng's description of the image, and its pixels as libpng reads them: bytes R, G, B and,
// with alpha, A.
struct Prepared {
    png_image image;
    std::vector<std::uint8_t> bytes;
};

void prepare(const PngImage& from, Prepared& p) {
    std::memset(&p.image, 0, sizeof p.image);
    p.image.version = PNG_IMAGE_VERSION;
    p.image.width = static_cast<png_uint_32>(from.width);
    p.image.height = static_cast<png_uint_32>(from.height);
    p.image.format = from.alpha ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
    // Widened before multiplying: 50000 x 50000 is 2500000000, more than a 32-bit int holds.
    const std::size_t count = static_cast<std::size_t>(from.width) * from.height;
    p.bytes.resize(count * (from.alpha ? 4 : 3));
    std::size_t n = 0;
    for (std::size_t i = 0; i < count; ++i) {
        std::uint32_t pixel = from.pixels[i];
        // The pixel 0x80FF4000 becomes FF, 40, 00 and, with alpha, 80.
        p.bytes[n++] = static_cast<std::uint8_t>(pixel >> 16);
        p.bytes[n++] = static_cast<std::uint8_t>(pixel >> 8);
        p.bytes[n++] = static_cast<std::uint8_t>(pixel);
        if (from.alpha) p.bytes[n++] = static_cast<std::uint8_t>(pixel >> 24);
    }
}

}  // namespace

bool writepng(std::FILE* out, const PngImage& image, std::string& error) {
    Prepared p;
    prepare(image, p);
    if (!png_image_write_to_stdio(&p.image, out, 0, p.bytes.data(), 0, nullptr)) {
        // libpng says "Write Error" where the stream knows why.
        error = std::ferror(out) && errno ? std::strerror(errno) : p.image.message;
        png_image_free(&p.image);
        return false;
    }
    return true;
}

std::vector<std::uint8_t> pngbytes(const PngImage& image) {
    Prepared p;
    prepare(image, p);
    png_alloc_size_t size = 0;
    // Given no buffer, libpng only works out the size; the second call then sets size to the bytes
    // it really wrote.
    if (!png_image_write_to_memory(&p.image, nullptr, &size, 0, p.bytes.data(), 0, nullptr))
        return {};
    std::vector<std::uint8_t> out(size);
    if (!png_image_write_to_memory(&p.image, out.data(), &size, 0, p.bytes.data(), 0, nullptr))
        return {};
    out.resize(size);
    return out;
}
