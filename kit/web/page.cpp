#include "kit/web/page.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "kit/backend.h"
#include "kit/core.h"
#include "kit/keys.h"
#include "kit/mergerects.h"
#include "kit/picture.h"
#include "kit/pointer.h"
#include "kit/readlog.h"

extern "C" {
// kit/web/page.js
int kit_web_opencanvas(int width, int height, const void* shown);
void kit_web_put(const std::uint32_t* rgba, int width, int height, const kit::Rect* rects,
                 int count);
}

// The page's pointer listening calls it as the pointer moves over the canvas.
extern "C" EMSCRIPTEN_KEEPALIVE void kit_web_pointer(int x, int y) {
    kit::setpointer(x, y);
}

// The page's keys and its buttons (Module.kitPress) call these: an ordinary key's character
// code, or a special key's code.
extern "C" EMSCRIPTEN_KEEPALIVE void kit_web_key(int character) {
    kit::presskey(character);
}

extern "C" EMSCRIPTEN_KEEPALIVE void kit_web_specialkey(int code) {
    kit::pressspecial(code);
}

namespace {

// A pixel of the picture (0x00RRGGBB) as the canvas takes it: the bytes R, G, B, 255, the word
// 0xFFBBGGRR on little-endian WebAssembly. The picture is black and white, which read the same
// either way round, so setting the alpha is all it takes.
constexpr std::uint32_t canvaspixel(std::uint32_t pixel) {
    return 0xFF000000u | pixel;
}

// A frame changes far fewer rectangles than this; past it, the whole picture is put.
constexpr std::size_t maxrects = 1024;

struct Canvas {
    // The picture in the canvas's byte order: the core writes each frame's changed tiles
    // straight into it, and the page puts them from it.
    std::vector<std::uint32_t> pixels;
    int width = 0, height = 0;
    // What the frames since the last put changed.
    std::vector<kit::Rect> rects;
    // The count of frames ended that the canvas shows, which the page reads.
    std::int32_t shown = 0;
    void (*run)(double, void*) = nullptr;
    void* data = nullptr;
};
Canvas canvas;

// The page places the canvas, so left and top have nothing to do here; the page's own title
// names the tab.
std::string opencanvas(const char*, int, int, int width, int height) {
    if (!kit_web_opencanvas(width, height, &canvas.shown))
        return "The page has no canvas to draw on.";
    canvas.pixels.assign(static_cast<std::size_t>(width) * height, canvaspixel(Picture::black));
    canvas.width = width;
    canvas.height = height;
    canvas.rects.clear();
    return {};
}

std::uint32_t* pixelbuffer(int, int) {
    return canvas.pixels.data();
}

// pixels is the buffer above. The core compared the frame with the last one tile by tile and
// wrote just the changed tiles into it, as 0x00RRGGBB; the canvas needs them opaque. They are
// put at the end of the screen frame, once for all the frames it ran.
void present(const std::uint32_t*, int width, int, const kit::Rect* rects, int count) {
    for (int i = 0; i < count; ++i) {
        const kit::Rect& r = rects[i];
        for (int y = r.y; y < r.y + r.height; ++y) {
            std::uint32_t* row = canvas.pixels.data() + static_cast<std::size_t>(y) * width;
            for (int x = r.x; x < r.x + r.width; ++x) row[x] = canvaspixel(row[x]);
        }
        if (canvas.rects.size() < maxrects)
            canvas.rects.push_back(r);
        else
            canvas.rects.assign(1, kit::Rect{0, 0, canvas.width, canvas.height});
    }
}

// One screen frame: the program's frames, then the picture as it stands on the canvas, and the
// count of the frame it shows.
EM_BOOL screenframe(double now, void*) {
    canvas.run(now, canvas.data);
    kit::showpicture();
    if (!canvas.rects.empty()) {
        int count = kit::mergerects(canvas.rects.data(), static_cast<int>(canvas.rects.size()),
                                    kit::pageputcost);
        kit_web_put(canvas.pixels.data(), canvas.width, canvas.height, canvas.rects.data(), count);
        canvas.rects.clear();
    }
    canvas.shown = kit::framesended();
    return EM_TRUE;
}

}  // namespace

namespace kit::web {

void everyscreenframe(void (*run)(double now, void* data), void* data) {
    canvas.run = run;
    canvas.data = data;
    emscripten_request_animation_frame_loop(screenframe, nullptr);
}

}  // namespace kit::web

// No window thread and no pause: the core shows each frame from the program's thread at its
// delay, into the canvas's pixels, and the page keeps showing the last frame.
const kit::Backend& kit::pagebackend() {
    static const Backend backend{"page",     false,       Shows::programthread,
                                 opencanvas, pixelbuffer, present,
                                 nullptr,    nullptr,     nullptr,
                                 nullptr,    nullptr};
    return backend;
}

kit::Backends kit::platformbackends() {
    return {&kit::pagebackend()};
}
