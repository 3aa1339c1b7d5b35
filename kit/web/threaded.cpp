#include <emscripten.h>
#include <emscripten/threading.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "kit/backend.h"
#include "kit/mergerects.h"
#include "kit/picture.h"
#include "kit/pointer.h"
#include "kit/readlog.h"
#include "kit/web/handover.h"
#include "kit/web/page.h"

// The kit's back end in a browser page. The program's main runs on a worker of its own
// (PROXY_TO_PTHREAD) and the kit's window thread on another, so both block as threads do
// anywhere: a pause is one timed wait, and the window thread sleeps until a wake or until the
// program stops pausing and the live picture is due. The page's own thread opens the canvas,
// hands the pointer to the kit and puts the frames.
//
// A frame crosses to the canvas through the handoff below, in the memory the page shares with its
// workers: at each delay the program's thread itself writes the changed rectangles, already in
// the canvas's byte order, into a copy of the picture and marks the handoff ready, which spares
// waking the window thread a frame; at its next animation frame the page's presenter
// (kit/web/threaded.js) copies and puts just those rectangles on the canvas. The window thread
// hands over the live picture the same way.
//
// The page may have started the one-thread program first; this program then takes over from it
// as its window opens (kit/web/handover.h).
extern "C" {
// kit/web/threaded.js
void kit_web_startpresenter(const void* handoff);
}

namespace {

// The handoff's states. The presenter reads and sets them by offset, so the layout below is
// fixed.
enum : std::int32_t { idle = 0, ready = 1, putting = 2, writing = 3 };

// A frame changes far fewer rectangles than this; past it, the whole picture is put (the copy
// holds all of it at every moment).
constexpr int maxrects = 1024;

struct Handoff {
    std::atomic<std::int32_t> state{idle};
    // Delays the program has begun, and their count when the rectangles were last written.
    std::atomic<std::int32_t> frames{0};
    std::int32_t tag = 0;
    std::int32_t count = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::uint32_t* rgba = nullptr;
    // The tag of the frame last put on the canvas: the page's Module.kitFrames().
    std::atomic<std::int32_t> oncanvas{0};
    kit::Rect rects[maxrects];
};
static_assert(sizeof(std::atomic<std::int32_t>) == 4 && sizeof(kit::Rect) == 16 &&
                  sizeof(std::uint32_t*) == 4,
              "the presenter reads the handoff as 32-bit words");

// Everything the threaded page keeps, in one place.
struct Threaded {
    Handoff handoff;
    // The picture in the canvas's byte order, as of the last present.
    std::vector<std::uint32_t> rgba;
    // Counts wakes; the window thread waits for it to move. handedover is the count whose
    // pictures the window thread has handed to the page, pausedwakes the count the program's last
    // pause saw.
    std::atomic<std::int32_t> wakes{0};
    std::atomic<std::int32_t> handedover{0};
    std::int32_t seenwakes = 0;
    std::int32_t pausedwakes = 0;
};
Threaded threaded;

// On the page's thread: opens the canvas and starts putting frames on it.
int openonpage(const char* title, Handoff* h) {
    if (!kit::web::opencanvas(title, &h->oncanvas)) return 0;
    kit_web_startpresenter(h);
    kit::web::opened();
    return 1;
}

// Converts a rectangle into the copy and narrows it to the pixels that really changed: a tile
// marked changed holds only a few of them, and everything after this, the page's copy, the
// canvas and the compositor, costs by the pixel. Returns false when nothing changed.
bool convert(const std::uint32_t* pixels, int width, kit::Rect& r) {
    // Two pixels a step, as one 64-bit word (the left one in the lower half): most pixels of a
    // changed tile are as they were, and comparing them in pairs halves the loop.
    constexpr std::uint64_t opaque =
        std::uint64_t{kit::web::canvaspixel(0)} << 32 | kit::web::canvaspixel(0);
    int left = r.x + r.width, right = r.x - 1, top = -1, bottom = -1;
    for (int y = r.y; y < r.y + r.height; ++y) {
        std::uint32_t* to = threaded.rgba.data() + static_cast<std::size_t>(y) * width;
        const std::uint32_t* from = pixels + static_cast<std::size_t>(y) * width;
        int first = -1, last = -1;
        int x = r.x, end = r.x + r.width;
        for (; x + 1 < end; x += 2) {
            std::uint64_t now, was;
            std::memcpy(&now, from + x, sizeof now);
            std::memcpy(&was, to + x, sizeof was);
            now |= opaque;
            if (now == was) continue;
            std::memcpy(to + x, &now, sizeof now);
            bool leftchanged = static_cast<std::uint32_t>(now) != static_cast<std::uint32_t>(was);
            if (first < 0) first = leftchanged ? x : x + 1;
            last = (now >> 32) != (was >> 32) ? x + 1 : x;
        }
        if (x < end) {
            std::uint32_t v = kit::web::canvaspixel(from[x]);
            if (v != to[x]) {
                to[x] = v;
                if (first < 0) first = x;
                last = x;
            }
        }
        if (first < 0) continue;
        left = std::min(left, first);
        right = std::max(right, last);
        if (top < 0) top = y;
        bottom = y;
    }
    if (top < 0) return false;
    r = kit::Rect{left, top, right - left + 1, bottom - top + 1};
    return true;
}

void futexwait(std::atomic<std::int32_t>& word, std::int32_t value, double ms) {
    emscripten_futex_wait(reinterpret_cast<volatile void*>(&word),
                          static_cast<std::uint32_t>(value), ms);
}

// The page places the canvas, so left and top have nothing to do here.
std::string open(const char* title, int, int, int width, int height) {
    threaded.rgba.assign(static_cast<std::size_t>(width) * height,
                         kit::web::canvaspixel(Picture::black));
    threaded.handoff.width = width;
    threaded.handoff.height = height;
    threaded.handoff.rgba = threaded.rgba.data();
    threaded.handoff.count = 0;
    kit::web::takeover(width, height);
    if (!emscripten_sync_run_in_main_runtime_thread(EM_FUNC_SIG_III, openonpage, title,
                                                    &threaded.handoff))
        return kit::web::nocanvas;
    return {};
}

void present(const std::uint32_t* pixels, int width, int height, const kit::Rect* rects,
             int count) {
    // Takes the handoff from the page. A frame the page has not put yet is extended: its
    // rectangles stay, since outside the new ones the copy already shows the new frame.
    Handoff& h = threaded.handoff;
    std::int32_t was;
    for (;;) {
        was = h.state.load();
        if (was == putting) {
            futexwait(h.state, putting, INFINITY);
            continue;
        }
        if (h.state.compare_exchange_strong(was, writing)) break;
    }
    if (was == idle) h.count = 0;
    for (int i = 0; i < count; ++i) {
        kit::Rect r = rects[i];
        if (!convert(pixels, width, r)) continue;
        if (h.count < maxrects) {
            h.rects[h.count++] = r;
        } else {
            h.rects[0] = kit::Rect{0, 0, width, height};
            h.count = 1;
        }
    }
    h.count = kit::mergerects(h.rects, h.count, kit::pageputcost);
    // The frames ended, this one included: the program's pause, which counts it in the handoff,
    // may not have begun yet, and a paused program begins no other.
    h.tag = kit::framesended();
    h.state.store(ready);
    emscripten_futex_wake(reinterpret_cast<volatile void*>(&h.state), 1);
}

// Nothing on a page asks the window to close: the tab goes with everything in it.
kit::Event wait(int timeoutms, bool) {
    // Whatever the wakes seen so far brought is with the page now.
    threaded.handedover.store(threaded.seenwakes);
    if (threaded.wakes.load() == threaded.seenwakes)
        futexwait(threaded.wakes, threaded.seenwakes,
                  timeoutms < 0 ? INFINITY : static_cast<double>(timeoutms));
    threaded.seenwakes = threaded.wakes.load();
    return kit::Event::none;
}

void wake() {
    threaded.wakes.fetch_add(1);
    emscripten_futex_wake(reinterpret_cast<volatile void*>(&threaded.wakes), 1);
}

// One timed wait on a word nothing changes: a worker may block, and the wait ends within a
// fraction of a millisecond of the deadline. It ends ms after the program called delay: handing
// the frame over took some of that already.
void pause(int ms, std::chrono::steady_clock::time_point from) {
    std::int32_t frame = threaded.handoff.frames.fetch_add(1) + 1;
    // A frame that changed nothing on screen hands nothing over. Once the page has put everything
    // before it, the canvas shows this frame too, and its count says so.
    std::int32_t asked = threaded.wakes.load();
    if (asked == threaded.pausedwakes && threaded.handedover.load() == asked &&
        threaded.handoff.state.load() == idle)
        threaded.handoff.oncanvas.store(frame);
    threaded.pausedwakes = asked;
    // Replayed frames follow one another at once: the canvas on top shows the last of them.
    if (kit::web::replaying(frame)) return;
    static std::atomic<std::int32_t> never{0};
    std::chrono::duration<double, std::milli> spent = std::chrono::steady_clock::now() - from;
    double until = emscripten_get_now() + std::max(ms, 0) - spent.count();
    for (double left = until - emscripten_get_now(); left > 0; left = until - emscripten_get_now())
        futexwait(never, 0, left);
}

}  // namespace

// The page keeps showing the last frame when the program ends.
const kit::Backend& kit::pagebackend() {
    static const Backend backend{
        "page", true,   Shows::programthread, open, nullptr, present, wait, nullptr, wake,
        pause,  nullptr};
    return backend;
}

kit::Backends kit::platformbackends() {
    return {&kit::pagebackend()};
}
