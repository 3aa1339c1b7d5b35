#include <emscripten.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "kit/backend.h"
#include "kit/mergerects.h"
#include "kit/picture.h"
#include "kit/pointer.h"
#include "kit/readlog.h"
#include "kit/web/handover.h"
#include "kit/web/page.h"

// The kit's back end in a page without threads, for hosts that cannot send the headers a page
// needs to share memory with workers. Everything runs on the page's own thread, which must return
// to the browser for anything to show or any event to come: the core shows each frame at its
// delay, which here hands the changed rectangles to the page for its next animation frame, and
// the pause then gives the thread back until it is over (the build lets a pause unwind the
// program's stack and wind it up again afterwards). So the canvas shows whole frames, the frame
// of the last delay, as the threaded page does.
//
// A threaded page starts this program too, first (kit/web/handover.h); once the threaded program
// is up it takes over, and this program stops at its pause for good.
extern "C" {
// kit/web/onethread.js
void kit_web_startputs(int width, int height);
void kit_web_put(const std::uint32_t* rgba, int width, int height, const kit::Rect* rects,
                 int count);
void kit_web_frameended(int frame);
}

namespace {

struct Canvas {
    // The picture in the canvas's byte order: the core writes each frame's changed tiles
    // straight into it, and the page puts them from it.
    std::vector<std::uint32_t> pixels;
    std::vector<kit::Rect> rects;
    // Delays so far, and the count of the frame on the canvas, which the page writes.
    int frames = 0;
    // The kit's count of frames ended at the last pause: getch waits in pauses too, which end
    // no frame.
    int ended = 0;
    std::int32_t shown = 0;
    // How long the last pause ran beyond its end.
    double overran = 0;
};
Canvas canvas;

// The page places the canvas, so left and top have nothing to do here.
std::string open(const char* title, int, int, int width, int height) {
    // Taken over before it began: it draws nothing on the canvas it was given.
    if (kit::web::takenover()) kit::web::stopforgood();
    if (!kit::web::opencanvas(title, &canvas.shown)) return kit::web::nocanvas;
    kit_web_startputs(width, height);
    kit_web_listen(width, height);
    canvas.pixels.assign(static_cast<std::size_t>(width) * height,
                         kit::web::canvaspixel(Picture::black));
    canvas.frames = 0;
    canvas.ended = kit::framesended();
    return {};
}

std::uint32_t* pixelbuffer(int, int) {
    return canvas.pixels.data();
}

// pixels is the buffer above. The core compared the frame with the last one tile by tile and
// wrote just the changed tiles into it, as 0x00RRGGBB; the canvas needs them opaque.
void present(const std::uint32_t*, int width, int height, const kit::Rect* rects, int count) {
    canvas.rects.assign(rects, rects + count);
    for (const kit::Rect& r : canvas.rects)
        for (int y = r.y; y < r.y + r.height; ++y) {
            std::uint32_t* row = canvas.pixels.data() + static_cast<std::size_t>(y) * width;
            for (int x = r.x; x < r.x + r.width; ++x) row[x] = kit::web::canvaspixel(row[x]);
        }
    int merged = kit::mergerects(canvas.rects.data(), count, kit::pageputcost);
    kit_web_put(canvas.pixels.data(), width, height, canvas.rects.data(), merged);
}

// Gives the page's thread back to the browser until the pause is over, after the core showed
// the frame; getch waits here too, a pause at a time, so the page stays live meanwhile. A browser's
// timer fires late, by more the busier the machine, so a pause ends ms after it began less what the
// last one overran, up to ms: over a few frames the pauses come out at ms each.
void pause(int ms, std::chrono::steady_clock::time_point) {
    if (kit::framesended() != canvas.ended) {
        canvas.ended = kit::framesended();
        kit_web_frameended(++canvas.frames);
    }
    double length = std::max(ms, 0);
    double until = emscripten_get_now() + length - std::min(canvas.overran, length);
    // The browser shows nothing and hears no pointer until the thread is back with it, so even
    // a pause of no length gives it back once.
    double left = until - emscripten_get_now();
    do {
        emscripten_sleep(left > 0 ? static_cast<unsigned>(std::ceil(left)) : 0);
        left = until - emscripten_get_now();
    } while (left > 0);
    canvas.overran = -left;
    if (kit::web::takenover()) kit::web::stopforgood();
}

}  // namespace

// No window thread: the core shows each frame from the program's thread, at its delay.
const kit::Backend& kit::onethreadpagebackend() {
    static const Backend backend{"page-onethread",
                                 false,
                                 Shows::programthread,
                                 open,
                                 pixelbuffer,
                                 present,
                                 nullptr,
                                 nullptr,
                                 nullptr,
                                 pause,
                                 nullptr};
    return backend;
}

kit::Backends kit::platformbackends() {
    return {&kit::onethreadpagebackend()};
}
