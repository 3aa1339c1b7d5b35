#include <emscripten.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "kit/canvas.h"
#include "kit/graphics.h"

// The kit in a browser page: the picture goes to the page's canvas at every delay, the pointer
// comes from mouse and touch moves over the canvas, and delay hands the page back to the
// browser so it stays responsive while the program sleeps.

namespace {

// The picture as the canvas wants it: RGBA bytes, refilled at each delay.
std::vector<std::uint32_t> shown;

// Sizes the canvas's backing store to the picture and starts listening for the pointer.
// Returns 0 when the page has no canvas.
EM_JS(int, opencanvas, (int width, int height, const char* title), {
    var canvas = document.getElementById('canvas');
    if (!canvas) return 0;
    document.title = UTF8ToString(title);
    canvas.width = width;
    canvas.height = height;
    Module.kitcontext = canvas.getContext('2d');
    Module.kitcontext.fillStyle = 'black';
    Module.kitcontext.fillRect(0, 0, width, height);
    // The canvas may be drawn larger or smaller than its backing store (high-DPI screens,
    // narrow phones), so client positions are scaled to picture pixels.
    function place(clientx, clienty) {
        var box = canvas.getBoundingClientRect();
        if (box.width <= 0 || box.height <= 0) return;
        var x = Math.floor((clientx - box.left) * canvas.width / box.width);
        var y = Math.floor((clienty - box.top) * canvas.height / box.height);
        if (x < 0 || y < 0 || x >= canvas.width || y >= canvas.height) return;
        Module['_kit_web_pointer'](x, y);
    }
    canvas.addEventListener(
        'mousemove', function(e) { place(e.clientX, e.clientY); });
    // A finger dragged on the canvas steers instead of scrolling the page.
    function touch(e) {
        e.preventDefault();
        if (e.touches.length > 0) place(e.touches[0].clientX, e.touches[0].clientY);
    }
    canvas.addEventListener('touchstart', touch, {passive : false});
    canvas.addEventListener('touchmove', touch, {passive : false});
    return 1;
});

EM_JS(void, blit, (const void* rgba, int width, int height), {
    var bytes = new Uint8ClampedArray(HEAPU8.buffer, rgba, width * height * 4);
    Module.kitcontext.putImageData(new ImageData(bytes, width, height), 0, 0);
    // Counts frames shown, so the page can tell its frame rate.
    window.verletFrames = (window.verletFrames || 0) + 1;
});

// 0x00RRGGBB becomes the bytes R, G, B, 255 in memory, which on little-endian wasm is the
// word 0xFFBBGGRR.
std::uint32_t rgba(std::uint32_t pixel) {
    return 0xFF000000u | (pixel & 0xFFu) << 16 | (pixel & 0xFF00u) | (pixel >> 16 & 0xFFu);
}

// Shows the picture as it stands, so the page never shows a frame half drawn.
void show() {
    std::lock_guard<std::mutex> hold(kit::picturelock());
    const Framebuffer* picture = kit::picture();
    if (!picture) return;
    std::size_t count = static_cast<std::size_t>(picture->width()) * picture->height();
    shown.resize(count);
    const std::uint32_t* pixels = picture->pixels();
    for (std::size_t i = 0; i < count; ++i) shown[i] = rgba(pixels[i]);
    blit(shown.data(), picture->width(), picture->height());
}

// One turn of the page's event loop, far shorter than the shortest timer.
EM_ASYNC_JS(void, nextturn, (), {
    if (!Module.kitturn) {
        var channel = new MessageChannel();
        Module.kitturn = {channel : channel, wake : null};
        channel.port1.onmessage = function() {
            var wake = Module.kitturn.wake;
            Module.kitturn.wake = null;
            if (wake) wake();
        };
    }
    await new Promise(function(resolve) {
        Module.kitturn.wake = resolve;
        Module.kitturn.channel.port2.postMessage(0);
    });
});

// Browser timers fire up to a millisecond or so late, which would cost a tenth of every 10 ms
// pause. So a timer sleeps all but the last millisecond and event-loop turns wait out the rest;
// the page handles input and paints all the while.
void sleepuntil(double deadline) {
    for (double left = deadline - emscripten_get_now(); left > 0;
         left = deadline - emscripten_get_now()) {
        if (left >= 2)
            emscripten_sleep(static_cast<unsigned>(left) - 1);
        else
            nextturn();
    }
}

}  // namespace

extern "C" EMSCRIPTEN_KEEPALIVE void kit_web_pointer(int x, int y) {
    kit::setpointer(x, y);
}

// The page places the canvas and a tab closes by itself, so position, double buffering and
// the close flag have nothing to do here.
int initwindow(int width, int height, const char* title, int, int, bool, bool) {
    if (!opencanvas(width, height, title)) {
        kit::reporterror("The page has no canvas to draw on.");
        return -1;
    }
    kit::openpicture(width, height);
    return 0;
}

void cleardevice() {
    kit::drawclear();
}

void line(int x1, int y1, int x2, int y2) {
    kit::drawline(x1, y1, x2, y2);
}

void circle(int x, int y, int radius) {
    kit::drawcircle(x, y, radius);
}

// Returns ms after it was called, as a sleeping thread would: showing the picture is part of the
// pause, as it is on a desktop where a window thread shows it meanwhile.
void delay(int ms) {
    double until = emscripten_get_now() + std::max(ms, 0);
    show();
    sleepuntil(until);
}

int mousex() {
    return kit::pointerx();
}

int mousey() {
    return kit::pointery();
}
