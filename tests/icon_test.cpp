// The icon: its design at every size, and the files kept in packaging/icons, which must be what
// the design draws (verlet-toy-icon writes them again after a change).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <png.h>

#include "app/icon.h"
#include "packaging/iconsizes.h"

namespace {

// Checks the icon at two levels: the pixels drawicon returns for each size in iconsizes, and the
// stored files against that drawing. The drawing tests sample named points and colour channels
// directly. The file tests read the stored bytes, decode the PNGs into the same 0xAARRGGBB form
// and compare them whole, then use those PNG files as the reference for the images inside the
// .ico.
const std::string folder = ICONS;

// A file that cannot be opened gives an empty vector, so the tests fail at their comparisons or
// size checks.
std::vector<std::uint8_t> readfile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A PNG's pixels as 0xAARRGGBB, or nothing if it is not a PNG of that size.
std::vector<std::uint32_t> decode(const std::vector<std::uint8_t>& bytes, int size) {
    png_image image;
    // libpng needs the rest of the structure zeroed and the version set before the read begins.
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return {};
    if (image.width != static_cast<png_uint_32>(size) ||
        image.height != static_cast<png_uint_32>(size)) {
        // Leaving before png_image_finish_read means the reader's memory must be released here;
        // the finishing call releases it itself.
        png_image_free(&image);
        return {};
    }
    // PNG_IMAGE_SIZE depends on the format, so this must come before the buffer is sized.
    image.format = PNG_FORMAT_RGBA;
    std::vector<std::uint8_t> rgba(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr)) return {};
    std::vector<std::uint32_t> pixels;
    // Bytes 10 20 30 ff in hex, in RGBA order, become 0xff102030.
    for (std::size_t i = 0; i < rgba.size(); i += 4)
        pixels.push_back(std::uint32_t{rgba[i + 3]} << 24 | std::uint32_t{rgba[i]} << 16 |
                         std::uint32_t{rgba[i + 1]} << 8 | rgba[i + 2]);
    return pixels;
}

std::string pngpath(int size) {
    return folder + "/" + std::to_string(size) + "x" + std::to_string(size) + "/verlet-toy.png";
}

// Points of the design in its 256-unit square, and what each must look like at every size.
enum class Look { clear, black, white };
struct Point {
    const char* name;
    double x, y;
    Look look;
};
// The rod's point is midway between the circles' facing edges: centres (84, 172) and (178, 78) are
// about 132.9 apart and the radii are 56 and 38, so the middle lies about 75.5 from the big
// centre, at (137.4, 118.6).
const Point points[] = {
    {"top left corner, outside the rounded square", 1, 1, Look::clear},
    {"bottom right corner, outside the rounded square", 255, 255, Look::clear},
    {"inside the big circle", 84, 172, Look::black},
    {"inside the small circle", 178, 78, Look::black},
    {"background below the small circle", 200, 200, Look::black},
    {"the big circle's left edge", 28, 172, Look::white},
    {"the small circle's top edge", 178, 40, Look::white},
    {"the middle of the rod", 137.4, 118.6, Look::white},
};

}  // namespace

TEST(Icon, ReadsAtEverySize) {
    for (int size : iconsizes) {
        std::vector<std::uint32_t> icon = drawicon(size);
        // Stops the test before a short vector could be indexed out of range below.
        ASSERT_EQ(icon.size(), static_cast<std::size_t>(size) * size) << size;
        for (const Point& p : points) {
            // Scales from 256 units and cuts to a whole pixel: at size 16, x = 178 gives 11.125,
            // so column 11. Coordinates below 256 always stay inside the picture.
            int x = static_cast<int>(p.x * size / 256), y = static_cast<int>(p.y * size / 256);
            std::uint32_t pixel = icon[static_cast<std::size_t>(y) * size + x];
            // Blue alone stands for the grey level; IsGreyOnly checks that the three channels
            // agree.
            unsigned alpha = pixel >> 24, grey = pixel & 0xff;
            SCOPED_TRACE(std::to_string(size) + " px, " + p.name);
            // Strokes are at least 1.5 pixels wide, so a pixel on one is mostly covered.
            switch (p.look) {
                case Look::clear:
                    EXPECT_LT(alpha, 32u);
                    break;
                case Look::black:
                    EXPECT_EQ(pixel, 0xff000000u);
                    break;
                case Look::white:
                    EXPECT_EQ(alpha, 255u);
                    EXPECT_GE(grey, 128u);
                    break;
            }
        }
    }
}

TEST(Icon, IsGreyOnly) {
    for (int size : iconsizes)
        for (std::uint32_t pixel : drawicon(size)) {
            unsigned r = pixel >> 16 & 0xff, g = pixel >> 8 & 0xff, b = pixel & 0xff;
            // An assertion, so the first coloured pixel ends the test instead of each one being
            // reported.
            ASSERT_TRUE(r == g && g == b) << size << " px: pixel " << std::hex << pixel;
        }
}

TEST(Icon, NoSizeNoPixels) {
    EXPECT_TRUE(drawicon(0).empty());
    EXPECT_TRUE(drawicon(-16).empty());
}

TEST(IconFiles, PngsAreTheDrawnDesign) {
    for (int size : iconsizes) {
        // A missing, unreadable or wrongly sized PNG decodes to no pixels, which cannot equal a
        // drawn icon.
        std::vector<std::uint32_t> pixels = decode(readfile(pngpath(size)), size);
        EXPECT_TRUE(pixels == drawicon(size)) << pngpath(size) << " is not the design drawn at "
                                              << size << " px; run verlet-toy-icon packaging/icons";
    }
}

TEST(IconFiles, SvgIsTheDesign) {
    std::vector<std::uint8_t> file = readfile(folder + "/verlet-toy.svg");
    EXPECT_EQ(std::string(file.begin(), file.end()), iconsvg());
}

// An .ico is a six-byte header and a sixteen-byte entry per image; ours holds the PNGs.
TEST(IconFiles, IcoHoldsEveryPng) {
    std::vector<std::uint8_t> ico = readfile(folder + "/verlet-toy.ico");
    // Little-endian, low byte first: bytes 20 01 in hex read as 0x0120, or 288. A read past the
    // end throws from at and fails the test.
    auto u16 = [&](std::size_t at) { return unsigned{ico.at(at)} | unsigned{ico.at(at + 1)} << 8; };
    auto u32 = [&](std::size_t at) {
        return u16(at) | static_cast<unsigned long>(u16(at + 2)) << 16;
    };
    ASSERT_GE(ico.size(), 6u);
    EXPECT_EQ(u16(0), 0u);
    EXPECT_EQ(u16(2), 1u) << "type 1 is an icon";
    ASSERT_EQ(u16(4), iconsizes.size());
    for (std::size_t i = 0; i < iconsizes.size(); ++i) {
        // Entries follow the header in the order of iconsizes, so entry 2 starts at byte 38.
        std::size_t entry = 6 + 16 * i;
        int size = iconsizes[i];
        SCOPED_TRACE(std::to_string(size) + " px entry");
        EXPECT_EQ(ico.at(entry), size % 256) << "a width of 256 is written as 0";
        EXPECT_EQ(ico.at(entry + 1), size % 256);
        EXPECT_EQ(u16(entry + 6), 32u) << "bits per pixel";
        std::size_t length = u32(entry + 8), offset = u32(entry + 12);
        // Must hold before the slice below, whose iterators are not range-checked.
        ASSERT_LE(offset + length, ico.size());
        std::vector<std::uint8_t> image(ico.begin() + offset, ico.begin() + offset + length);
        EXPECT_TRUE(image == readfile(pngpath(size)));
    }
}
