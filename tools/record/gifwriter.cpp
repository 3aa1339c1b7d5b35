/*
 * Encodes two-colour pictures through giflib onto a stdio stream, sending just the part of each
 * picture that differs from the last. The code needs begin first, then add once per frame, then
 * finish, which ends the GIF and releases the giflib handle. Between calls, viewed holds the
 * pixels already sent, and add both compares against it and updates it. The stream stays the
 * caller's: nothing here closes it.
 */
#include "tools/record/gifwriter.h"

#include <gif_lib.h>

#include <cerrno>
#include <cstring>

namespace {

// giflib hands all its output to this callback and takes a returned count below length as a write
// failure.
int tofile(GifFileType* gif, const GifByteType* bytes, int length) {
    auto* out = static_cast<std::FILE*>(gif->UserData);
    return static_cast<int>(std::fwrite(bytes, 1, static_cast<std::size_t>(length), out));
}

// The stream's own reason when it failed, giflib's otherwise.
std::string reason(std::FILE* out, int code) {
    if (out && std::ferror(out)) return errno ? std::strerror(errno) : "the write failed";
    const char* text = GifErrorString(code);
    return text ? text : "unknown error";
}

}  // namespace

// Covers a writer dropped before finish, such as after a failed add; any error from closing is
// discarded.
GifWriter::~GifWriter() {
    if (gif) EGifCloseFile(gif, nullptr);
}

bool GifWriter::fail(std::string& error) {
    error = reason(out, gif ? gif->Error : 0);
    return false;
}

bool GifWriter::begin(std::FILE* stream, int w, int h, int d, std::string& error) {
    int code = 0;
    out = stream;
    gif = EGifOpen(out, tofile, &code);
    if (!gif) {
        error = reason(out, code);
        return false;
    }
    width = w;
    height = h;
    delay = d;
    first = true;
    // The zeros only size the buffer, since the first add covers the whole picture and overwrites
    // each one.
    viewed.assign(static_cast<std::size_t>(w) * h, 0);

    // The graphics control blocks need GIF89a, which giflib only writes when told.
    EGifSetGifVersion(gif, true);
    GifColorType colours[2] = {{0, 0, 0}, {255, 255, 255}};
    ColorMapObject* palette = GifMakeMapObject(2, colours);
    if (!palette) return fail(error);
    int ok = EGifPutScreenDesc(gif, w, h, 1, 0, palette);
    // giflib keeps its own copy of the palette, so this one is freed whether or not the call
    // succeeded.
    GifFreeMapObject(palette);
    if (ok != GIF_OK) return fail(error);

    // NETSCAPE2.0 with a loop count of 0: play forever.
    const GifByteType netscape[] = {'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'};
    // The 1 is the sub-block's id, and the two zeros are the loop count, low byte first.
    const GifByteType loop[] = {1, 0, 0};
    if (EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE) != GIF_OK ||
        EGifPutExtensionBlock(gif, sizeof netscape, netscape) != GIF_OK ||
        EGifPutExtensionBlock(gif, sizeof loop, loop) != GIF_OK ||
        EGifPutExtensionTrailer(gif) != GIF_OK)
        return fail(error);
    return true;
}

bool GifWriter::add(const Picture& picture, std::string& error) {
    // The bounding rectangle of the pixels that differ from what the viewer already shows; the
    // first frame is whole.
    int left = 0, top = 0, right = width - 1, bottom = height - 1;
    if (!first) {
        // Starts inside out so that the first differing pixel sets all four edges. Changes at
        // (3,5) and (7,6) give left 3, right 7, top 5, bottom 6: a 5 by 2 image.
        left = width;
        top = height;
        right = -1;
        bottom = -1;
        for (int y = 0; y < height; ++y) {
            const std::uint8_t* row = &viewed[static_cast<std::size_t>(y) * width];
            for (int x = 0; x < width; ++x) {
                std::uint8_t now = picture.at(x, y) == Picture::black ? 0 : 1;
                if (now == row[x]) continue;
                if (x < left) left = x;
                if (x > right) right = x;
                if (y < top) top = y;
                // Rows are scanned downwards, so the latest differing row is the lowest and needs
                // no comparison.
                bottom = y;
            }
        }
        // Nothing changed: one unchanged pixel still carries the frame's delay.
        if (right < 0) left = right = top = bottom = 0;
    }
    first = false;

    GraphicsControlBlock control;
    control.DisposalMode = DISPOSE_DO_NOT;
    control.UserInputFlag = false;
    control.DelayTime = delay;
    control.TransparentColor = NO_TRANSPARENT_COLOR;
    GifByteType extension[4];
    std::size_t length = EGifGCBToExtension(&control, extension);
    if (EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(length), extension) !=
        GIF_OK)
        return fail(error);

    int w = right - left + 1;
    int h = bottom - top + 1;
    // The null colour map makes the frame use the palette from begin, where 0 is black and 1 is
    // white.
    if (EGifPutImageDesc(gif, left, top, w, h, false, nullptr) != GIF_OK) return fail(error);
    std::vector<GifPixelType> line(static_cast<std::size_t>(w));
    for (int y = top; y <= bottom; ++y) {
        std::uint8_t* row = &viewed[static_cast<std::size_t>(y) * width];
        for (int x = left; x <= right; ++x) {
            std::uint8_t now = picture.at(x, y) == Picture::black ? 0 : 1;
            // Pixels outside the rectangle already match, so updating these keeps viewed equal to
            // the whole picture.
            row[x] = now;
            line[static_cast<std::size_t>(x - left)] = now;
        }
        if (EGifPutLine(gif, line.data(), w) != GIF_OK) return fail(error);
    }
    return true;
}

bool GifWriter::finish(std::string& error) {
    int code = 0;
    int ok = EGifCloseFile(gif, &code);
    // Cleared before the result is checked, so the destructor cannot close the handle again.
    gif = nullptr;
    if (ok != GIF_OK) {
        error = reason(out, code);
        return false;
    }
    return true;
}
