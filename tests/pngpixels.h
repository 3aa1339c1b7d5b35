#pragma once

#include <png.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "tests/tempdir.h"

// The recorder's PNGs read back with libpng, and pictures compared pixel by pixel, for the tests
// that hold a window's screenshot against the recorder's frame.

// A PNG as 8-bit RGB, row by row, with its size where asked; empty when it could not be read.
inline std::vector<std::uint8_t> readpngrgb(const std::string& path, int* width = nullptr,
                                            int* height = nullptr) {
    std::string file = slurp(path);
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, file.data(), file.size())) return {};
    image.format = PNG_FORMAT_RGB;
    std::vector<std::uint8_t> rgb(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) return {};
    if (width) *width = static_cast<int>(image.width);
    if (height) *height = static_cast<int>(image.height);
    return rgb;
}

// A PNG as 0x00RRGGBB pixels, row by row, as a screenshot holds them, with its size where
// asked; empty when it could not be read.
inline std::vector<std::uint32_t> readpng(const std::string& path, int* width = nullptr,
                                          int* height = nullptr) {
    std::vector<std::uint8_t> rgb = readpngrgb(path, width, height);
    std::vector<std::uint32_t> pixels(rgb.size() / 3);
    for (std::size_t i = 0; i < pixels.size(); ++i)
        pixels[i] =
            std::uint32_t{rgb[3 * i]} << 16 | std::uint32_t{rgb[3 * i + 1]} << 8 | rgb[3 * i + 2];
    return pixels;
}

// "same", or how many pixels differ and where the first one is, in a picture `across` wide.
inline std::string comparepixels(const std::vector<std::uint32_t>& got,
                                 const std::vector<std::uint32_t>& want, int across) {
    if (got.size() != want.size()) return "sizes differ";
    long differ = 0;
    std::size_t first = 0;
    for (std::size_t i = 0; i < got.size(); ++i)
        if (got[i] != want[i] && !differ++) first = i;
    if (!differ) return "same";
    return std::to_string(differ) + " pixels differ, the first at (" +
           std::to_string(first % across) + ", " + std::to_string(first / across) + ")";
}
