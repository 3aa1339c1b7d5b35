// Writes the icon files kept in packaging/icons from the drawn design: the SVG, a PNG at each
// size the desktop asks for, and a Windows .ico holding those PNGs. Run it after changing the
// design (app/icon.cpp): verlet-toy-icon packaging/icons
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "app/icon.h"
#include "packaging/iconsizes.h"
#include "shared/pngwriter.h"
#include "shared/startup.h"

namespace {

// The file is closed even after a short write, and fclose's own result counts too: buffered bytes
// may reach the disk only then, so a full disk can first show there.
bool writefile(const std::string& path, const void* data, std::size_t size) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(data, 1, size, f) == size;
    return std::fclose(f) == 0 && ok;
}

// The icon at size x size pixels as a PNG with its alpha; empty when libpng failed.
std::vector<std::uint8_t> png(int size) {
    std::vector<std::uint32_t> argb = drawicon(size);
    return pngbytes(PngImage{size, size, argb.data(), true});
}

void put16(std::vector<std::uint8_t>& v, unsigned n) {
    v.push_back(static_cast<std::uint8_t>(n));
    v.push_back(static_cast<std::uint8_t>(n >> 8));
}

// Low half first, as .ico files are little-endian: 0x00012345 goes out as 45 23 01 00.
void put32(std::vector<std::uint8_t>& v, unsigned long n) {
    put16(v, static_cast<unsigned>(n & 0xffff));
    put16(v, static_cast<unsigned>(n >> 16));
}

}  // namespace

int main(int argc, char** argv) {
    startup();
    if (argc != 2) {
        std::fputs("usage: verlet-toy-icon FOLDER\n", stderr);
        return 2;
    }
    const std::string folder = argv[1];
    bool ok = true;
    std::string svg = iconsvg();
    ok &= writefile(folder + "/verlet-toy.svg", svg.data(), svg.size());

    // An .ico is a directory of images; each of ours is a PNG, which Windows reads since Vista.
    std::vector<std::uint8_t> ico, images;
    put16(ico, 0);
    put16(ico, 1);
    put16(ico, iconsizes.size());
    const std::size_t first = 6 + 16 * iconsizes.size();
    for (int size : iconsizes) {
        std::vector<std::uint8_t> image = png(size);
        std::string sub = folder + "/" + std::to_string(size) + "x" + std::to_string(size);
        std::error_code error;
        std::filesystem::create_directories(sub, error);
        std::string name = sub + "/verlet-toy.png";
        ok &= !image.empty() && writefile(name, image.data(), image.size());
        ico.push_back(static_cast<std::uint8_t>(size < 256 ? size : 0));
        ico.push_back(static_cast<std::uint8_t>(size < 256 ? size : 0));
        ico.push_back(0);
        ico.push_back(0);
        put16(ico, 1);
        put16(ico, 32);
        put32(ico, image.size());
        put32(ico, first + images.size());
        images.insert(images.end(), image.begin(), image.end());
    }
    ico.insert(ico.end(), images.begin(), images.end());
    ok &= writefile(folder + "/verlet-toy.ico", ico.data(), ico.size());
    if (!ok) {
        std::fprintf(stderr, "verlet-toy-icon: cannot write the icons into %s\n", argv[1]);
        return 1;
    }
    return 0;
}
