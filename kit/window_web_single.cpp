#include <emscripten.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "kit/backend.h"
#include "kit/mergerects.h"
#include "kit/readlog.h"
#include "kit/state.h"
#include "kit/web_pointer.h"

// The kit's back end in a page without threads, for hosts that cannot send the headers a page
// needs to share memory with workers. Everything runs on the page's own thread, which must return
// to the browser for anything to show or any event to come: the program's pause puts the frame
// just finished on the canvas and then gives the thread back until the pause is over (the build
// lets a pause unwind the program's stack and wind it up again afterwards). So the canvas shows
// whole frames, the frame of the last delay, as the threaded page does.
//
// A threaded page starts this program too, on a canvas laid over its own, since it shows its
// first frame sooner than the threaded program can start its workers. Once the threaded program
// is up it takes the session over (kit_web_handover): this program stops at its pause for good,
// and the threaded one replays its pointer reads to the same frame and carries on from there.
namespace {

struct OnCanvas {
    // The tiles' masks as the canvas shows them, and the canvas's pixels in its byte order.
    std::vector<std::uint64_t> masks;
    std::vector<std::uint32_t> rgba;
    std::vector<int> fresh;
    std::vector<kit::Rect> rects;
    int frames = 0;
    // How long the last pause ran beyond its end.
    double overran = 0;
};
OnCanvas oncanvas;

// clang-format off
EM_JS(int, opencanvas, (const char* title, int width, int height), {
    var canvas = Module['verletCanvas'] || document.getElementById('canvas');
    if (!canvas) return 0;
    document.title = UTF8ToString(title);
    canvas.width = width;
    canvas.height = height;
    // Opaque, so the compositor need not blend the canvas with the page.
    var context = canvas.getContext('2d', {alpha: false});
    context.fillStyle = 'black';
    context.fillRect(0, 0, width, height);
    Module['verletPage'] = {context: context, image: null, pending: [], armed: false, frame: 0,
                           shown: 0};
    // The count of the frame on the canvas, so the page can tell its frame rate.
    Object.defineProperty(window, 'verletFrames', {
        configurable: true,
        get: function() { return Module['verletPage'].shown; }
    });
    return 1;
});

// Hands the page the rectangles a frame changed. They are put on the canvas at the next animation
// frame, since the screen shows no more than one picture an animation frame, straight from the
// program's memory: it is no shared memory here, so an ImageData can view it without a copy.
// Only a pause changes that memory, and only on this thread, so at an animation frame it holds
// the whole frame of the last pause.
EM_JS(void, putrects, (const void* rgba, int width, int height, const void* rects, int count,
                       int frame), {
    var page = Module['verletPage'];
    for (var i = 0; i < count; ++i) {
        var r = (rects >> 2) + 4 * i;
        page.pending.push(HEAP32[r], HEAP32[r + 1], HEAP32[r + 2], HEAP32[r + 3]);
    }
    // A hidden page has no animation frames; past a thousand rectangles, the whole picture.
    if (page.pending.length > 4096) page.pending = [0, 0, width, height];
    page.frame = frame;
    // A frame that changed nothing is on the canvas once everything before it is.
    if (page.pending.length == 0) {
        page.shown = frame;
        return;
    }
    if (page.armed) return;
    page.armed = true;
    requestAnimationFrame(function() {
        page.armed = false;
        // The threaded page starts its own program once this one shows (see kit_web_handover).
        var shown = Module['verletShown'];
        if (shown) {
            Module['verletShown'] = null;
            setTimeout(shown);
        }
        // Memory that grew is a new buffer, and views of the old one are empty.
        if (!page.image || page.image.data.buffer !== HEAPU8.buffer)
            page.image = new ImageData(
                new Uint8ClampedArray(HEAPU8.buffer, rgba, width * height * 4), width, height);
        var p = page.pending;
        for (var i = 0; i < p.length; i += 4)
            page.context.putImageData(page.image, 0, 0, p[i], p[i + 1], p[i + 2], p[i + 3]);
        p.length = 0;
        page.shown = page.frame;
    });
});

// Whether the threaded program has taken the session over.
EM_JS(int, handedover, (), {
    return Module['verletStopped'] ? 1 : 0;
});

// Gives the page's thread back for good: the threaded program runs the session from here on, and
// nothing of this one is waiting to run again.
EM_ASYNC_JS(void, stopforgood, (), {
    await new Promise(function() {});
});
// clang-format on

// What kit_web_handover hands over, kept until the next call.
std::vector<int> handed;

// 0x00RRGGBB black or white becomes the bytes R, G, B, 255, the word 0xFF000000 | pixel on
// little-endian wasm, since black and white read the same either way round.
constexpr std::uint32_t opaque = 0xFF000000u;

// Writes the tiles whose masks differ from what the canvas shows into the canvas's pixels, as
// runs along each row of tiles. Takes the picture's changes; the caller holds the picture lock.
void collect(Picture& picture) {
    oncanvas.rects.clear();
    if (!picture.hasnews()) return;
    picture.takechanges(oncanvas.fresh);
    const int width = picture.width(), height = picture.height(), cols = picture.tilecols();
    constexpr int side = Picture::tile;
    std::vector<int>& tiles = oncanvas.fresh;
    tiles.erase(std::remove_if(tiles.begin(), tiles.end(),
                               [&](int t) {
                                   auto i = static_cast<std::size_t>(t);
                                   std::uint64_t mask = picture.inkmask(t);
                                   if (mask == oncanvas.masks[i]) return true;
                                   oncanvas.masks[i] = mask;
                                   return false;
                               }),
                tiles.end());
    std::sort(tiles.begin(), tiles.end());
    for (int t : tiles) {
        Picture::writetile(oncanvas.masks[static_cast<std::size_t>(t)], t, width, height,
                           oncanvas.rgba.data());
        int x = t % cols * side, y = t / cols * side;
        for (int row = y; row < std::min(y + side, height); ++row) {
            std::uint32_t* at = oncanvas.rgba.data() + static_cast<std::size_t>(row) * width;
            for (int k = x; k < std::min(x + side, width); ++k) at[k] |= opaque;
        }
    }
    for (std::size_t i = 0; i < tiles.size();) {
        std::size_t j = i + 1;
        while (j < tiles.size() && tiles[j] == tiles[j - 1] + 1 && tiles[j] % cols != 0) ++j;
        int x = tiles[i] % cols * side, y = tiles[i] / cols * side;
        int end = (tiles[j - 1] % cols + 1) * side;
        oncanvas.rects.push_back({x, y, std::min(end, width) - x, std::min(y + side, height) - y});
        i = j;
    }
    oncanvas.rects.resize(static_cast<std::size_t>(kit::mergerects(
        oncanvas.rects.data(), static_cast<int>(oncanvas.rects.size()), kit::pageputcost)));
}

}  // namespace

// Stops this program at its pause for good and hands over what the threaded program needs to run
// the same session to the same frame: the words [count of words, frames ended, then for each
// frame whose reads differ from the frame before's, from frame 0: frame, x, y, x2, y2]. Called
// on the page's thread, so the program is between frames (or not started, and never starts).
extern "C" EMSCRIPTEN_KEEPALIVE const int* kit_web_handover() {
    EM_ASM({ Module['verletStopped'] = true; });
    std::vector<kit::FrameReads> reads;
    int frames = kit::takereads(reads);
    handed.assign({0, frames});
    for (const kit::FrameReads& r : reads)
        handed.insert(handed.end(), {r.frame, r.x, r.y, r.x2, r.y2});
    handed[0] = static_cast<int>(handed.size());
    return handed.data();
}

namespace kit::backend {

// No window thread: the program's pause shows its frames.
bool threaded() {
    return false;
}

// The page places the canvas, so left and top have nothing to do here.
std::string open(const char* title, int, int, int width, int height) {
    // Taken over before it began: it draws nothing on the canvas it was given.
    if (handedover()) stopforgood();
    if (!opencanvas(title, width, height)) return "The page has no canvas to draw on.";
    kit::web::startrecord();
    kit::web::listenpointer(width, height);
    oncanvas.rgba.assign(static_cast<std::size_t>(width) * height, opaque);
    int cols = width / Picture::tile + (width % Picture::tile != 0);
    int rows = height / Picture::tile + (height % Picture::tile != 0);
    oncanvas.masks.assign(static_cast<std::size_t>(cols) * rows, 0);
    oncanvas.frames = 0;
    return {};
}

std::uint32_t* canvas(int, int) {
    return nullptr;
}

void present(const std::uint32_t*, int, int, const Rect*, int) {}

bool programshows() {
    return false;
}

void takemotion() {}

Event wait(int, bool) {
    return Event::none;
}

void wake() {}

// Puts the frame the program just finished on the canvas, then gives the page's thread back to
// the browser until the pause is over. A browser's timer fires late, by more the busier the
// machine, so a pause ends ms after it began less what the last one overran, up to ms: over
// a few frames the pauses come out at ms each.
// The frame is shown here, within the pause, which starts now.
void pause(int ms, std::chrono::steady_clock::time_point) {
    ++oncanvas.frames;
    {
        std::lock_guard<std::mutex> hold(kit::picturelock());
        Picture* picture = kit::picture();
        if (picture) {
            collect(*picture);
            putrects(oncanvas.rgba.data(), picture->width(), picture->height(),
                     oncanvas.rects.data(), static_cast<int>(oncanvas.rects.size()),
                     oncanvas.frames);
        }
    }
    double length = std::max(ms, 0);
    double until = emscripten_get_now() + length - std::min(oncanvas.overran, length);
    // The browser shows nothing and hears no pointer until the thread is back with it, so even
    // a pause of no length gives it back once.
    double left = until - emscripten_get_now();
    do {
        emscripten_sleep(left > 0 ? static_cast<unsigned>(std::ceil(left)) : 0);
        left = until - emscripten_get_now();
    } while (left > 0);
    oncanvas.overran = -left;
    if (handedover()) stopforgood();
}

void close() {}

}  // namespace kit::backend
