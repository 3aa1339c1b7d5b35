// Reads back, on Linux with giflib and libpng, the pictures the Windows recorder wrote:
//   wine_imagecheck FRAMES OUT.gif OUT.png TRACE.csv
// FRAMES is the run's odd frame count, so its last frame is also the GIF's last. The GIF must
// hold every other frame at 2/100 s, loop, and paste together into pictures that show the
// trace's rod in every frame it holds, ending on the PNG's picture pixel for pixel.
// Prints one line per check passed; the first failure names its check and ends with status 1.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <gif_lib.h>
#include <png.h>

#include "physics/toint.h"
#include "tests/gif_frames.h"

namespace {

constexpr int width = 800;
constexpr int height = 600;

// Ends the process through exit, so callers need no error path: code after a failed check never
// runs, and later lines may rely on what earlier checks proved.
[[noreturn]] void fail(const std::string& what) {
    std::fprintf(stderr, "FAIL: %s\n", what.c_str());
    std::exit(1);
}

void ok(const std::string& what) {
    std::printf("ok: %s\n", what.c_str());
}

// The rod's two ends, circles 9 and 11, as drawn in each frame of the trace.
using Ends = std::pair<std::pair<int, int>, std::pair<int, int>>;

// Maps each frame number to the rod's ends. Every row is parsed and must be well formed, but only
// circles 9 and 11 create or update an entry, so the map's size counts distinct frames with at
// least one of those circles. A repeated row overwrites the earlier one.
std::map<int, Ends> readrod(const std::string& path) {
    std::ifstream in(path);
    if (!in) fail("trace: cannot open " + path);
    std::string line;
    std::getline(in, line);
    // getline strips only the newline, so a trace with Windows line endings leaves a carriage
    // return here. Data rows need no such case, since sscanf stops after the fourth number.
    if (line != "frame,circle,x,y" && line != "frame,circle,x,y\r") fail("trace header: " + line);
    std::map<int, Ends> rod;
    int number = 1;
    while (std::getline(in, line)) {
        ++number;
        int frame = 0, circle = 0;
        double x = 0, y = 0;
        if (std::sscanf(line.c_str(), "%d,%d,%lf,%lf", &frame, &circle, &x, &y) != 4)
            fail("trace line " + std::to_string(number) + ": " + line);
        if (circle == 9) rod[frame].first = {toint(x), toint(y)};
        if (circle == 11) rod[frame].second = {toint(x), toint(y)};
    }
    return rod;
}

// The PNG as 0 black and 1 white; any other colour fails.
std::vector<std::uint8_t> readpng(const std::string& path) {
    png_image image;
    // libpng's simplified API wants the struct zeroed and its version set before the first call.
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        fail(std::string("PNG read: ") + image.message);
    if (image.width != width || image.height != height)
        fail("PNG size " + std::to_string(image.width) + "x" + std::to_string(image.height) +
             ", want 800x600");
    // After the header is read, format describes the file itself, so this rejects grey, palette,
    // alpha and 16-bit PNGs. Leaving it unchanged also makes the decode below give three bytes per
    // pixel.
    if (image.format != PNG_FORMAT_RGB) fail("PNG format: want 8-bit RGB");
    std::vector<std::uint8_t> rgb(PNG_IMAGE_SIZE(image));
    // A row stride of 0 means tightly packed rows, which the 3 * i indexing below relies on.
    if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr))
        fail(std::string("PNG decode: ") + image.message);
    std::vector<std::uint8_t> picture(static_cast<std::size_t>(width) * height);
    for (std::size_t i = 0; i < picture.size(); ++i) {
        const std::uint8_t* p = &rgb[3 * i];
        bool black = p[0] == 0 && p[1] == 0 && p[2] == 0;
        bool white = p[0] == 255 && p[1] == 255 && p[2] == 255;
        if (!black && !white)
            fail("PNG pixel " + std::to_string(i % width) + "," + std::to_string(i / width) +
                 " is neither black nor white");
        picture[i] = white;
    }
    ok("PNG decodes with libpng: 800x600, 8-bit RGB, black and white");
    return picture;
}

}  // namespace

// The inputs are checked cheapest first: frame count, trace, PNG, then the GIF's global
// properties, then its frames. The canvas carries over from frame to frame, so after the loop it
// holds the GIF's final picture, ready to compare with the PNG.
int main(int argc, char** argv) {
    if (argc != 5) fail("usage: wine_imagecheck FRAMES OUT.gif OUT.png TRACE.csv");
    const int frames = std::atoi(argv[1]);
    // Frames count from 0, so an odd count gives an even last index, which the GIF keeps. atoi
    // returns 0 for text that is not a number, and that is refused here too.
    if (frames < 1 || frames % 2 == 0) fail("FRAMES must be odd and positive");
    std::map<int, Ends> rod = readrod(argv[4]);
    if (static_cast<int>(rod.size()) != frames)
        fail("trace has " + std::to_string(rod.size()) + " frames, want " + argv[1]);
    std::vector<std::uint8_t> last = readpng(argv[3]);

    int code = 0;
    GifFileType* gif = DGifOpenFileName(argv[2], &code);
    if (!gif) fail(std::string("GIF open: ") + GifErrorString(code));
    // Slurp decodes the whole file into memory; SavedImages and ImageCount are complete only after
    // it succeeds.
    if (DGifSlurp(gif) != GIF_OK) fail(std::string("GIF decode: ") + GifErrorString(gif->Error));
    if (gif->SWidth != width || gif->SHeight != height)
        fail("GIF size " + std::to_string(gif->SWidth) + "x" + std::to_string(gif->SHeight) +
             ", want 800x600");
    const ColorMapObject* palette = gif->SColorMap;
    if (!palette || palette->ColorCount != 2) fail("GIF palette: want two colours");
    const GifColorType* c = palette->Colors;
    // The order matters as well as the colours: index 0 must be black and 1 white to match the 0
    // and 1 that readpng produces.
    if (c[0].Red || c[0].Green || c[0].Blue || c[1].Red != 255 || c[1].Green != 255 ||
        c[1].Blue != 255)
        fail("GIF palette: want black, then white");
    // With 5 run frames, 0 to 4, the GIF keeps 0, 2 and 4: (5 + 1) / 2 = 3. The result is at least
    // 1, so SavedImages[0] below exists once the count matches.
    const int want = (frames + 1) / 2;
    if (gif->ImageCount != want)
        fail("GIF has " + std::to_string(gif->ImageCount) + " frames, want " +
             std::to_string(want) + " (every other of " + argv[1] + ")");
    ok("GIF decodes with giflib: 800x600, black and white, " + std::to_string(want) + " frames");
    if (!loopsforever(gif->SavedImages[0])) fail("GIF loop: no NETSCAPE2.0 extension with count 0");
    ok("GIF loops forever");

    std::vector<std::uint8_t> canvas(static_cast<std::size_t>(width) * height, 0);
    for (int i = 0; i < gif->ImageCount; ++i) {
        const std::string name =
            "GIF frame " + std::to_string(i) + " (run frame " + std::to_string(2 * i) + ")";
        GraphicsControlBlock control;
        if (DGifSavedExtensionToGCB(gif, i, &control) != GIF_OK) fail(name + ": no delay block");
        // GIF delays are in hundredths of a second.
        if (control.DelayTime != 2)
            fail(name + ": delay " + std::to_string(control.DelayTime) + ", want 2");
        // The canvas is never cleared between frames, which matches what a viewer shows only if
        // each frame stays in place.
        if (control.DisposalMode != DISPOSE_DO_NOT ||
            control.TransparentColor != NO_TRANSPARENT_COLOR)
            fail(name + ": want disposal 'leave in place' and no transparency");
        const SavedImage& image = gif->SavedImages[i];
        const GifImageDesc& d = image.ImageDesc;
        // Keeps the rectangle inside the canvas before it is pasted. Left 700 with width 101
        // reaches 801 and fails.
        if (d.Left < 0 || d.Top < 0 || d.Width < 1 || d.Height < 1 || d.Left + d.Width > width ||
            d.Top + d.Height > height)
            fail(name + ": rectangle outside the picture");
        // Later frames may cover just a part, but the first must set every pixel, or the canvas's
        // initial black would stand in for missing ones.
        if (i == 0 && (d.Left || d.Top || d.Width != width || d.Height != height))
            fail(name + ": the first frame must be whole");
        paste(image, canvas, width);
        // Lines are drawn with both ends, so the rod's ends are lit in every frame shown.
        const Ends& ends = rod[2 * i];
        for (const auto& end : {ends.first, ends.second}) {
            int x = end.first, y = end.second;
            // An end outside the picture cannot be checked, and its index could land on another
            // row: x = 800, y = 0 gives 800, the first pixel of row 1.
            if (x < 0 || x >= width || y < 0 || y >= height) continue;
            if (!canvas[static_cast<std::size_t>(y) * width + x])
                fail(name + ": rod end " + std::to_string(x) + "," + std::to_string(y) +
                     " is not lit");
        }
    }
    ok("every GIF frame: 2/100 s, left in place, shows its run frame's rod");
    for (std::size_t i = 0; i < canvas.size(); ++i)
        if (canvas[i] != last[i])
            fail("GIF's last frame and PNG differ at " + std::to_string(i % width) + "," +
                 std::to_string(i / width));
    int white = 0;
    for (std::uint8_t p : last) white += p;
    // Two blank pictures would also match each other, so the PNG must hold a fair amount of white
    // for the comparison to mean anything.
    if (white < 1000) fail("PNG has " + std::to_string(white) + " white pixels: no circles");
    ok("GIF's last frame is the PNG's picture, pixel for pixel (" + std::to_string(white) +
       " white)");
    DGifCloseFile(gif, &code);
    return 0;
}
