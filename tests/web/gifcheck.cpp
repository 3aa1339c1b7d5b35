// Compares the page's GIF of a session's last 10 seconds with the desktop recorder's replay of
// the session's pointer file, as the page test downloads them:
//   verlet-web-gifcheck PAGE.gif RECORDER.gif RECORDER.png
// The page's GIF must loop, show every frame for 2/100 s, hold the last 500 pictures of the
// recorder's GIF (all of them for a shorter session) and end on the recorder's PNG, pixel for
// pixel. Prints one line per check passed; the first failure names its check, status 1.

#include <gif_lib.h>
#include <png.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tests/gif_frames.h"

namespace {

constexpr int width = 800;
constexpr int height = 600;
// 10 seconds of 10 ms frames, every other one.
constexpr std::size_t lastpictures = 500;

[[noreturn]] void fail(const std::string& what) {
    std::fprintf(stderr, "FAIL: %s\n", what.c_str());
    std::exit(1);
}

void ok(const std::string& what) {
    std::printf("ok: %s\n", what.c_str());
}

using Picture = std::vector<std::uint8_t>;

// Each picture the GIF shows, its frames pasted over each other, after checking the GIF's rules.
std::vector<Picture> pictures(const char* path, const std::string& name) {
    int code = 0;
    GifFileType* gif = DGifOpenFileName(path, &code);
    if (!gif) fail(name + ": " + GifErrorString(code));
    if (DGifSlurp(gif) != GIF_OK) fail(name + ": " + GifErrorString(gif->Error));
    if (gif->SWidth != width || gif->SHeight != height) fail(name + ": not 800x600");
    if (gif->ImageCount < 1) fail(name + ": no frames");
    if (!loopsforever(gif->SavedImages[0])) fail(name + ": does not loop");
    std::vector<Picture> out;
    Picture shown(static_cast<std::size_t>(width) * height, 0);
    for (int i = 0; i < gif->ImageCount; ++i) {
        GraphicsControlBlock gcb;
        if (DGifSavedExtensionToGCB(gif, i, &gcb) != GIF_OK || gcb.DelayTime != 2)
            fail(name + ": frame " + std::to_string(i) + " is not shown for 2/100 s");
        const GifImageDesc& d = gif->SavedImages[i].ImageDesc;
        if (d.Left < 0 || d.Top < 0 || d.Left + d.Width > width || d.Top + d.Height > height)
            fail(name + ": frame " + std::to_string(i) + " lies outside the picture");
        paste(gif->SavedImages[i], shown, width);
        out.push_back(shown);
    }
    DGifCloseFile(gif, &code);
    ok(name + ": 800x600, loops, " + std::to_string(out.size()) + " frames of 2/100 s");
    return out;
}

Picture readpng(const char* path) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path)) fail(std::string("PNG: ") + image.message);
    image.format = PNG_FORMAT_GRAY;
    Picture grey(PNG_IMAGE_SIZE(image));
    if (image.width != width || image.height != height ||
        !png_image_finish_read(&image, nullptr, grey.data(), 0, nullptr))
        fail("PNG: cannot read an 800x600 picture");
    for (std::uint8_t& v : grey) v = v ? 1 : 0;
    return grey;
}

std::string where(std::size_t i) {
    return std::to_string(i % width) + "," + std::to_string(i / width);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) fail("usage: verlet-web-gifcheck PAGE.gif RECORDER.gif RECORDER.png");
    std::vector<Picture> page = pictures(argv[1], "the page's GIF");
    std::vector<Picture> whole = pictures(argv[2], "the recorder's GIF");
    std::size_t want = std::min(whole.size(), lastpictures);
    if (page.size() != want)
        fail("the page's GIF has " + std::to_string(page.size()) + " frames, want " +
             std::to_string(want));
    std::size_t skip = whole.size() - want;
    for (std::size_t i = 0; i < want; ++i)
        if (page[i] != whole[skip + i])
            fail("the page's frame " + std::to_string(i) + " differs from the recorder's frame " +
                 std::to_string(skip + i));
    ok("the page's GIF is the last " + std::to_string(want) + " frames of the recorder's");
    Picture last = readpng(argv[3]);
    for (std::size_t i = 0; i < last.size(); ++i)
        if (last[i] != page.back()[i])
            fail("the page's last frame differs from the recorder's PNG at " + where(i));
    ok("the page's last frame is the recorder's PNG, pixel for pixel");
    return 0;
}
