#include "kit/web_pointer.h"

#include <emscripten.h>

#include <string>
#include <vector>

#include "kit/backend.h"
#include "kit/readlog.h"
#include "kit/state.h"
#include "shared/pointerfile.h"

extern "C" EMSCRIPTEN_KEEPALIVE void kit_web_pointer(int x, int y) {
    kit::setpointer(x, y);
}

// Where the pointer is now, x then y, for a program that takes the session over from this one.
extern "C" EMSCRIPTEN_KEEPALIVE const int* kit_web_pointernow() {
    static int now[2];
    kit::placedpointer(now[0], now[1]);
    return now;
}

namespace {

// What the page took last, kept until it takes again. Only the page's thread touches them.
struct Taken {
    std::vector<kit::FrameReads> reads;
    std::string text;
};
Taken taken;

}  // namespace

// The pointer file's lines of the frames whose reads changed since the page last asked, and
// the frames ended so far: the page saves the session from them. Returns the frames; the text
// is at kit_web_readstext until the next call. The page's thread asks; the program's thread
// meets it only at a swap of two vectors, so neither waits on the other's work.
extern "C" EMSCRIPTEN_KEEPALIVE int kit_web_takereads() {
    taken.reads.clear();
    int frames = kit::takereads(taken.reads);
    taken.text.clear();
    for (const kit::FrameReads& r : taken.reads) taken.text += pointerline(r);
    return frames;
}

extern "C" EMSCRIPTEN_KEEPALIVE const char* kit_web_readstext() {
    return taken.text.c_str();
}

namespace {

// clang-format off
EM_JS(void, addpointerlisteners, (int width, int height), {
    var canvas = document.getElementById('canvas');
    // The canvas may be drawn larger or smaller than its backing store (high-DPI screens, narrow
    // phones), so client positions are scaled to picture pixels.
    function place(clientx, clienty) {
        var box = canvas.getBoundingClientRect();
        if (box.width <= 0 || box.height <= 0) return;
        var x = Math.floor((clientx - box.left) * width / box.width);
        var y = Math.floor((clienty - box.top) * height / box.height);
        if (x < 0 || y < 0 || x >= width || y >= height) return;
        Module['_kit_web_pointer'](x, y);
    }
    function move(e) { place(e.clientX, e.clientY); }
    canvas.addEventListener('mousemove', move);
    // The browser holds mousemove back until its next animation frame; where it offers the
    // pointer's raw moves, the program's thread, which draws on its own clock, gets them as
    // they come. mousemove then only repeats the last of them.
    var raw = 'onpointerrawupdate' in canvas;
    if (raw) canvas.addEventListener('pointerrawupdate', move);
    // A finger dragged on the canvas steers instead of scrolling the page.
    function touch(e) {
        e.preventDefault();
        if (e.touches.length > 0) place(e.touches[0].clientX, e.touches[0].clientY);
    }
    canvas.addEventListener('touchstart', touch, {passive: false});
    canvas.addEventListener('touchmove', touch, {passive: false});
    // A program that hands the session over to another stops listening, so nothing of it stays.
    Module['verletUnlisten'] = function() {
        canvas.removeEventListener('mousemove', move);
        if (raw) canvas.removeEventListener('pointerrawupdate', move);
        canvas.removeEventListener('touchstart', touch, {passive: false});
        canvas.removeEventListener('touchmove', touch, {passive: false});
    };
});
// clang-format on

}  // namespace

namespace kit::web {

void startrecord() {
    kit::startreadlog();
}

void listenpointer(int width, int height) {
    addpointerlisteners(width, height);
}

}  // namespace kit::web
