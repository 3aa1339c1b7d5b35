#include <emscripten.h>
#include <emscripten/threading.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "kit/backend.h"
#include "kit/mergerects.h"
#include "kit/readlog.h"
#include "kit/web_pointer.h"

// The kit's back end in a browser page. The program's main runs on a worker of its own
// (PROXY_TO_PTHREAD) and the kit's window thread on another, so both block as threads do
// anywhere: a pause is one timed wait, and the window thread sleeps until a frame or a wake.
// The page's own thread only opens the canvas and hands the pointer to the kit.
//
// A frame crosses to the canvas through the handoff below, in the memory the page shares with its
// workers: the window thread writes the changed rectangles, already in the canvas's RGBA, into a
// copy of the picture and marks the handoff ready; at its next animation frame a presenter in a
// worker of its own copies and puts just those rectangles on an OffscreenCanvas.
//
// The page may have started the one-thread program first, on a canvas laid over this one, since
// it shows a frame long before these workers are up (Module.verletStarter). This program then
// takes the session over as its window opens: it stops the other at its pause, replays the reads
// it made frame by frame without pausing, so it stands at the very frame the other showed last,
// and only then listens to the pointer, pauses and lets the canvas on top go.
namespace {

// The handoff's states. The page reads and sets them by offset, so the layout below is fixed.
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
    // The tag of the frame last put on the canvas: the page's window.verletFrames.
    std::atomic<std::int32_t> oncanvas{0};
    kit::Rect rects[maxrects];
};
static_assert(sizeof(std::atomic<std::int32_t>) == 4 && sizeof(kit::Rect) == 16 &&
                  sizeof(std::uint32_t*) == 4,
              "the page reads the handoff as 32-bit words");

Handoff handoff;

// The session the one-thread program ran before this one took it over: the reads of its frames
// whose reads changed, and the frames it ended. Set up as the window opens, then used by the
// program's thread alone.
struct Replay {
    std::vector<kit::FrameReads> reads;
    int frames = 0;
    std::size_t next = 0;
    kit::FrameReads now;
};
Replay replay;
// The picture in the canvas's byte order, as of the last present.
std::vector<std::uint32_t> rgba;

// Counts wakes; the window thread waits for it to move. handedover is the count whose frames the
// window thread has handed to the page, pausedwakes the count the program's last pause saw.
std::atomic<std::int32_t> wakes{0};
std::atomic<std::int32_t> handedover{0};
std::int32_t seenwakes = 0;
std::int32_t pausedwakes = 0;

// Sizes the canvas to the picture, titles the page and starts putting frames. Runs on the page's
// thread. Returns 0 when the page has no canvas.
// clang-format off
EM_JS(int, opencanvas, (const char* title, void* handoff), {
    var canvas = document.getElementById('canvas');
    if (!canvas) return 0;
    document.title = UTF8ToString(title);
    var base = handoff >> 2;
    var width = HEAP32[base + 4];
    var height = HEAP32[base + 5];
    // A canvas already handed to the presenter's worker (window_web_presenter.js) is sized there.
    var early = Module['presentercanvas'] === true;
    if (!early) {
        canvas.width = width;
        canvas.height = height;
    }

    // Puts frames on the canvas: sleeps until the window thread hands one over, then at the next
    // animation frame copies and puts the rectangles it changed. The screen shows no more than one
    // picture an animation frame, and a hidden page needs none. It uses nothing but what job
    // holds, so it can run in a worker of its own.
    function present(job) {
        var heap = new Int32Array(job.buffer);
        var bytes = new Uint8Array(job.buffer);
        var base = job.base, width = job.width, rgba = job.rgba;
        if (job.canvas.width != width || job.canvas.height != job.height) {
            job.canvas.width = width;
            job.canvas.height = job.height;
        }
        // Opaque, so the compositor need not blend the canvas with the page.
        var context = job.canvas.getContext('2d', {alpha: false});
        context.fillStyle = 'black';
        context.fillRect(0, 0, width, job.height);
        // A canvas takes no pixels straight from shared memory, so rectangles pass through a
        // private image first.
        var image = context.createImageData(width, job.height);
        function put() {
            if (Atomics.compareExchange(heap, base, 1, 2) != 1) return arm();
            var count = heap[base + 3];
            for (var i = 0; i < count; ++i) {
                var r = base + 8 + 4 * i;
                var x = heap[r], y = heap[r + 1], w = heap[r + 2], h = heap[r + 3];
                for (var row = y; row < y + h; ++row) {
                    var at = (row * width + x) * 4;
                    image.data.set(bytes.subarray(rgba + at, rgba + at + w * 4), at);
                }
                context.putImageData(image, 0, 0, x, y, w, h);
            }
            Atomics.store(heap, base + 7, heap[base + 2]);
            Atomics.store(heap, base, 0);
            Atomics.notify(heap, base);
            // While frames keep coming, the next animation frame is likely to find one: asking
            // for it now spares a wake per frame for the wait below.
            requestAnimationFrame(put);
        }
        function arm() {
            var state = Atomics.load(heap, base);
            if (state == 1) return requestAnimationFrame(put);
            // Browsers without waitAsync look once an animation frame.
            if (!Atomics.waitAsync) return requestAnimationFrame(arm);
            var wait = Atomics.waitAsync(heap, base, state);
            if (wait.async) wait.value.then(arm);
            else arm();
        }
        arm();
    }

    var job = {buffer: wasmMemory.buffer, base: base, width: width, height: height,
               rgba: HEAPU32[base + 6]};
    if (early || (canvas.transferControlToOffscreen && typeof Worker != 'undefined')) {
        // In a worker with an OffscreenCanvas, frames never pass through the page's thread: the
        // compositor takes them from the worker.
        var worker = Module['presenter'];
        Module['presenter'] = null;
        if (worker) {
            // Started with the program (window_web_presenter.js), so it is up by now, and holds
            // the canvas already when it took it then.
            var script = URL.createObjectURL(
                new Blob(['var present = ' + present.toString() + ';'], {type: 'text/javascript'}));
            var transfer = [];
            if (!early) transfer.push(job.canvas = canvas.transferControlToOffscreen());
            worker.postMessage({script: script, job: job}, transfer);
        } else {
            job.canvas = canvas.transferControlToOffscreen();
            var source = 'onmessage = function(e) { (' + present.toString() + ')(e.data); };';
            worker = new Worker(URL.createObjectURL(new Blob([source], {type: 'text/javascript'})));
            worker.postMessage(job, [job.canvas]);
        }
    } else {
        job.canvas = canvas;
        present(job);
    }
    // Once this program's canvas is the one seen: the count of the frame on it, so the page can
    // tell its frame rate, read when asked, so the page's thread does nothing per frame; and this
    // program is the one the page saves the session of.
    Module['verletLive'] = function() {
        Object.defineProperty(window, 'verletFrames', {
            configurable: true,
            get: function() { return Atomics.load(HEAP32, base + 7); }
        });
        window.verletProgram = Module;
        document.documentElement.dataset.program = 'threads';
    };
    return 1;
});

// Takes the session over from the one-thread program the page started, if there is one: stops it
// at its pause (or before it begins) and copies what kit_web_handover hands over into `into`, if
// it has room for the words, whose count it returns. Asked again, it copies the same words.
EM_JS(int, takesession, (int* into, int room), {
    var starter = Module['verletStarter'];
    if (!starter) return 0;
    var words = Module['verletHanded'];
    if (!words) {
        words = [];
        // A program that failed has nothing to hand over: this one starts the session afresh.
        try {
            if (starter['calledRun']) {
                var at = starter['_kit_web_handover']() >> 2;
                var heap = starter['HEAP32'];
                words = Array.prototype.slice.call(heap, at, at + heap[at]);
            }
        } catch (e) {
            words = [];
        }
        starter['verletStopped'] = true;
        Module['verletHanded'] = words;
    }
    if (words.length <= room) HEAP32.set(words, into >> 2);
    return words.length;
});

// Where the one-thread program last placed the pointer, x then y into `at`; 0 with none. Its
// listening stops here, in the same turn of the page's thread, so no move falls between.
EM_JS(int, takepointer, (int* at), {
    var starter = Module['verletStarter'];
    if (!starter || !starter['calledRun']) return 0;
    if (starter['verletUnlisten']) starter['verletUnlisten']();
    try {
        var from = starter['_kit_web_pointernow']() >> 2;
        HEAP32[at >> 2] = starter['HEAP32'][from];
        HEAP32[(at >> 2) + 1] = starter['HEAP32'][from + 1];
        return 1;
    } catch (e) {
        return 0;
    }
});

// Lets the canvas on top go once this program's canvas shows frame `frames` or later, an
// animation frame after, so the one below has reached the screen by then; the page then counts
// and saves this program's frames.
EM_JS(void, uncover, (int frames, void* handoff), {
    var base = handoff >> 2;
    var starter = Module['verletStarter'];
    Module['verletStarter'] = null;
    Module['verletHanded'] = null;
    function gone() {
        var top = starter && starter['verletCanvas'];
        if (top && top.parentNode) top.parentNode.removeChild(top);
        Module['verletLive']();
    }
    if (frames == 0) return gone();
    function look() {
        if (Atomics.load(HEAP32, base + 7) < frames) return requestAnimationFrame(look);
        requestAnimationFrame(gone);
    }
    look();
});
// clang-format on

int openonpage(const char* title, Handoff* h) {
    if (!opencanvas(title, h)) return 0;
    kit::web::startrecord();
    if (replay.frames == 0) {
        kit::web::listenpointer(h->width, h->height);
        uncover(0, h);
    }
    return 1;
}

// Takes the session over on the page's thread; the reads it holds go to `replay`.
int takeonpage(std::vector<int>* words) {
    int count = takesession(words->data(), static_cast<int>(words->size()));
    if (count > static_cast<int>(words->size())) {
        words->resize(static_cast<std::size_t>(count));
        takesession(words->data(), count);
    }
    words->resize(static_cast<std::size_t>(count));
    return count;
}

void takeover() {
    std::vector<int> words(64);
    emscripten_sync_run_in_main_runtime_thread(EM_FUNC_SIG_II, takeonpage, &words);
    // [count, frames ended, then frame, x, y, x2, y2 for each frame whose reads changed]
    if (words.size() < 2 || words[1] <= 0) return;
    for (std::size_t i = 2; i + 5 <= words.size(); i += 5)
        replay.reads.push_back({words[i], words[i + 1], words[i + 2], words[i + 3], words[i + 4]});
    if (replay.reads.empty() || replay.reads.front().frame != 0) {
        replay.reads.clear();
        return;
    }
    replay.frames = words[1];
}

// Places the pointer for frame f of the replay as the one-thread program read it there: the
// first reads of each axis from the pointer, the later ones from the kit's script. Frames are
// asked in order; one with no reads of its own repeats the frame before.
void replayreads(int f) {
    while (replay.next < replay.reads.size() && replay.reads[replay.next].frame <= f)
        replay.now = replay.reads[replay.next++];
    kit::setpointer(replay.now.x, replay.now.y);
    kit::setlaterreads(replay.now.x2, replay.now.y2);
}

// The replay is over: the pointer is where the one-thread program last placed it, this program
// listens from now on, and the canvas on top goes once this one has caught up.
int golive(Handoff* h) {
    int placed[2];
    if (takepointer(placed)) kit::setpointer(placed[0], placed[1]);
    kit::web::listenpointer(h->width, h->height);
    uncover(replay.frames, h);
    return 1;
}

// 0x00RRGGBB becomes the bytes R, G, B, 255 in memory, which on little-endian wasm is the
// word 0xFFBBGGRR.
std::uint32_t torgba(std::uint32_t pixel) {
    return 0xFF000000u | (pixel & 0xFFu) << 16 | (pixel & 0xFF00u) | (pixel >> 16 & 0xFFu);
}

// Converts a rectangle into the copy and narrows it to the pixels that really changed: a tile
// marked changed holds only a few of them, and everything after this, the page's copy, the
// canvas and the compositor, costs by the pixel. Returns false when nothing changed.
bool convert(const std::uint32_t* pixels, int width, kit::Rect& r) {
    int left = r.x + r.width, right = r.x - 1, top = -1, bottom = -1;
    for (int y = r.y; y < r.y + r.height; ++y) {
        std::uint32_t* to = rgba.data() + static_cast<std::size_t>(y) * width;
        const std::uint32_t* from = pixels + static_cast<std::size_t>(y) * width;
        int first = -1, last = -1;
        for (int x = r.x; x < r.x + r.width; ++x) {
            std::uint32_t v = torgba(from[x]);
            if (v == to[x]) continue;
            to[x] = v;
            if (first < 0) first = x;
            last = x;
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

}  // namespace

namespace kit::backend {

bool threaded() {
    return true;
}

// The page places the canvas, so left and top have nothing to do here.
std::string open(const char* title, int, int, int width, int height) {
    rgba.assign(static_cast<std::size_t>(width) * height, torgba(0));
    handoff.width = width;
    handoff.height = height;
    handoff.rgba = rgba.data();
    handoff.count = 0;
    takeover();
    if (replay.frames > 0) replayreads(0);
    if (!emscripten_sync_run_in_main_runtime_thread(EM_FUNC_SIG_III, openonpage, title, &handoff))
        return "The page has no canvas to draw on.";
    return {};
}

// The page keeps its own copy in its own byte order.
std::uint32_t* canvas(int, int) {
    return nullptr;
}

void present(const std::uint32_t* pixels, int width, int height, const Rect* rects, int count) {
    // Takes the handoff from the page. A frame the page has not put yet is extended: its
    // rectangles stay, since outside the new ones the copy already shows the new frame.
    std::int32_t was;
    for (;;) {
        was = handoff.state.load();
        if (was == putting) {
            futexwait(handoff.state, putting, INFINITY);
            continue;
        }
        if (handoff.state.compare_exchange_strong(was, writing)) break;
    }
    if (was == idle) handoff.count = 0;
    for (int i = 0; i < count; ++i) {
        Rect r = rects[i];
        if (!convert(pixels, width, r)) continue;
        if (handoff.count < maxrects) {
            handoff.rects[handoff.count++] = r;
        } else {
            handoff.rects[0] = Rect{0, 0, width, height};
            handoff.count = 1;
        }
    }
    handoff.count = kit::mergerects(handoff.rects, handoff.count, kit::pageputcost);
    handoff.tag = handoff.frames.load();
    handoff.state.store(ready);
    emscripten_futex_wake(reinterpret_cast<volatile void*>(&handoff.state), 1);
}

// Nothing on a page asks the window to close: the tab goes with everything in it.
bool programshows() {
    return false;
}

void takemotion() {}

Event wait(int timeoutms, bool) {
    // Whatever the wakes seen so far brought is with the page now.
    handedover.store(seenwakes);
    if (wakes.load() == seenwakes)
        futexwait(wakes, seenwakes, timeoutms < 0 ? INFINITY : static_cast<double>(timeoutms));
    seenwakes = wakes.load();
    return Event::none;
}

void wake() {
    wakes.fetch_add(1);
    emscripten_futex_wake(reinterpret_cast<volatile void*>(&wakes), 1);
}

// One timed wait on a word nothing changes: a worker may block, and the wait ends within a
// fraction of a millisecond of the deadline.
// The window thread hands the frames over, so nothing of the pause has passed yet.
void pause(int ms, std::chrono::steady_clock::time_point) {
    std::int32_t frame = handoff.frames.fetch_add(1) + 1;
    // A frame that changed nothing on screen wakes nobody. Once the page has put everything
    // before it, the canvas shows this frame too, and its count says so.
    std::int32_t asked = wakes.load();
    if (asked == pausedwakes && handedover.load() == asked && handoff.state.load() == idle)
        handoff.oncanvas.store(frame);
    pausedwakes = asked;
    // Replayed frames follow one another at once: the canvas on top shows the last of them.
    if (frame < replay.frames) return replayreads(frame);
    if (frame == replay.frames && frame > 0)
        emscripten_sync_run_in_main_runtime_thread(EM_FUNC_SIG_II, golive, &handoff);
    static std::atomic<std::int32_t> never{0};
    double until = emscripten_get_now() + std::max(ms, 0);
    for (double left = until - emscripten_get_now(); left > 0; left = until - emscripten_get_now())
        futexwait(never, 0, left);
}

// The page keeps showing the last frame.
void close() {}

}  // namespace kit::backend
