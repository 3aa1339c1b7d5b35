#include "kit/web_pointer.h"

#include <emscripten.h>

#include "kit/backend.h"

extern "C" EMSCRIPTEN_KEEPALIVE void kit_web_pointer(int x, int y) {
    kit::setpointer(x, y);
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
    canvas.addEventListener('mousemove', function(e) { place(e.clientX, e.clientY); });
    // A finger dragged on the canvas steers instead of scrolling the page.
    function touch(e) {
        e.preventDefault();
        if (e.touches.length > 0) place(e.touches[0].clientX, e.touches[0].clientY);
    }
    canvas.addEventListener('touchstart', touch, {passive: false});
    canvas.addEventListener('touchmove', touch, {passive: false});
});
// clang-format on

}  // namespace

namespace kit::web {

void listenpointer(int width, int height) {
    addpointerlisteners(width, height);
}

}  // namespace kit::web
