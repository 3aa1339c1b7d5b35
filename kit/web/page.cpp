#include "kit/web/page.h"

#include <emscripten.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "kit/backend.h"
#include "kit/core.h"
#include "kit/keys.h"
#include "kit/mergerects.h"
#include "kit/picture.h"
#include "kit/pointer.h"
#include "kit/readlog.h"
#include "kit/scaling.h"
#include "kit/shapes.h"

extern "C" {
// kit/web/page.js
int kit_web_opencanvas(int width, int height, const void* shown);
void kit_web_put(const std::uint32_t* rgba, int width, int height, const kit::Rect* rects,
                 int count);
// The size in device pixels the page wants the view drawn at, as across << 16 | down; 0 while
// it has no view canvas.
int kit_web_viewwanted();
void kit_web_viewput(const std::uint32_t* rgba, int width, int height, const kit::Rect* rects,
                     int count);
void kit_web_start();
void kit_web_wake();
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
    // The picture in the canvas's byte order, as the canvas will show it after the next put;
    // the page puts from it.
    std::vector<std::uint32_t> pixels;
    int width = 0, height = 0;
    // What the frames since the last put changed.
    std::vector<kit::Rect> rects;
    // Whether the frames since the last show changed the picture: the one test of an unchanged
    // picture, which spares the canvas and the program's timer alike.
    bool changed = false;
    // The count of frames ended that the canvas shows, which the page reads.
    std::int32_t shown = 0;
    kit::web::Call call = nullptr;
    void* data = nullptr;
};
Canvas canvas;

// The picture as the page shows it, at the size of the room in device pixels: at a whole scale
// its pixels as squares, at any other the frame's shapes drawn again there, so every stroke is
// even. It keeps the last frame's picture and shapes, to draw it again at a new size.
struct Shown {
    kit::View view{0};
    int wanted = 0;
    std::vector<std::uint32_t> area;
    std::vector<std::uint32_t> picture;
    kit::Shapes shapes;
    std::vector<kit::Rect> rects;
};
Shown shown;

constexpr kit::Inks inks{0xFFFFFFFFu, 0xFF000000u, 0xFF606060u};

// Draws rectangle r of the picture into the view's area, and notes the area it changed.
void drawshown(const kit::Rect& r) {
    if (!(shown.view.scale > 0)) return;
    kit::Rect on = shown.view.onarea(r);
    if (on.width <= 0 || on.height <= 0) return;
    if (shown.view.whole())
        kit::scalerect(shown.picture.data(), canvas.width, r, shown.view, shown.area.data(),
                       0xFF000000u);
    else
        kit::drawview(shown.shapes, shown.picture.data(), canvas.width, canvas.height, shown.view,
                      shown.area.data(), shown.view.across, on, inks);
    if (shown.rects.size() < maxrects)
        shown.rects.push_back(on);
    else
        shown.rects.assign(1, kit::Rect{0, 0, shown.view.across, shown.view.down});
}

// Follows the size the page wants; at a new one the whole picture is drawn again.
void sizeshown() {
    int wanted = kit_web_viewwanted();
    if (wanted == shown.wanted) return;
    shown.wanted = wanted;
    int across = wanted >> 16, down = wanted & 0xFFFF;
    shown.view = kit::fillview(canvas.width, canvas.height, across, down);
    shown.area.assign(static_cast<std::size_t>(across) * down, inks.black);
    shown.rects.clear();
    drawshown(kit::Rect{0, 0, canvas.width, canvas.height});
}

// The page places the canvas, so left and top have nothing to do here; the page's own title
// names the tab.
std::string opencanvas(const char*, int, int, int width, int height) {
    if (!kit_web_opencanvas(width, height, &canvas.shown))
        return "The page has no canvas to draw on.";
    canvas.pixels.assign(static_cast<std::size_t>(width) * height, canvaspixel(Picture::black));
    canvas.width = width;
    canvas.height = height;
    canvas.rects.clear();
    shown.picture.assign(static_cast<std::size_t>(width) * height, Picture::black);
    shown.wanted = 0;
    return {};
}

// Converts a rectangle of the picture into the canvas's pixels and narrows it to the pixels
// that really changed: a tile marked changed holds only a few of them, and everything after this,
// the canvas and the compositor, costs by the pixel. Returns false when nothing changed.
bool convert(const std::uint32_t* picture, int width, kit::Rect& r) {
    // Two pixels a step, as one 64-bit word (the left one in the lower half): most pixels of a
    // changed tile are as they were, and comparing them in pairs halves the loop.
    constexpr std::uint64_t opaque = std::uint64_t{canvaspixel(0)} << 32 | canvaspixel(0);
    int left = r.x + r.width, right = r.x - 1, top = -1, bottom = -1;
    for (int y = r.y; y < r.y + r.height; ++y) {
        std::uint32_t* to = canvas.pixels.data() + static_cast<std::size_t>(y) * width;
        const std::uint32_t* from = picture + static_cast<std::size_t>(y) * width;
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
            std::uint32_t v = canvaspixel(from[x]);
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

// The core keeps the picture as shown (0x00RRGGBB) and hands the rectangles of each frame's
// changed tiles; they are put at the end of the call, once for all the frames it ran.
void present(const std::uint32_t* pixels, int width, int, const kit::Rect* rects, int count) {
    shown.shapes = kit::presentedshapes();
    for (int i = 0; i < count; ++i) {
        for (int y = rects[i].y; y < rects[i].y + rects[i].height; ++y) {
            auto at = static_cast<std::size_t>(y) * width + rects[i].x;
            std::copy_n(pixels + at, rects[i].width, shown.picture.data() + at);
        }
    }
    if (shown.wanted)
        for (int i = 0; i < count; ++i) drawshown(rects[i]);
    for (int i = 0; i < count; ++i) {
        kit::Rect r = rects[i];
        if (!convert(pixels, width, r)) continue;
        canvas.changed = true;
        if (canvas.rects.size() < maxrects)
            canvas.rects.push_back(r);
        else
            canvas.rects.assign(1, kit::Rect{0, 0, canvas.width, canvas.height});
    }
}

}  // namespace

// The page's loop calls it at each screen frame or tick of its timer, once the program asked
// for it: heard is 1 when the page heard something since the call before.
extern "C" EMSCRIPTEN_KEEPALIVE int kit_web_call(double now, int heard) {
    return canvas.call(now, heard != 0, canvas.data);
}

namespace kit::web {

void everyscreenframe(Call call, void* data) {
    canvas.call = call;
    canvas.data = data;
    kit_web_start();
}

bool show() {
    kit::showpicture();
    if (!canvas.pixels.empty()) sizeshown();
    // A view drawn again at a new size is a change too, though the picture stood still.
    bool viewed = !shown.rects.empty();
    if (viewed) {
        int count = kit::mergerects(shown.rects.data(), static_cast<int>(shown.rects.size()),
                                    kit::pageputcost);
        kit_web_viewput(shown.area.data(), shown.view.across, shown.view.down, shown.rects.data(),
                        count);
        shown.rects.clear();
    }
    if (!canvas.rects.empty()) {
        int count = kit::mergerects(canvas.rects.data(), static_cast<int>(canvas.rects.size()),
                                    kit::pageputcost);
        kit_web_put(canvas.pixels.data(), canvas.width, canvas.height, canvas.rects.data(), count);
        canvas.rects.clear();
    }
    canvas.shown = kit::framesended();
    bool changed = canvas.changed || viewed;
    canvas.changed = false;
    return changed;
}

void wake() {
    kit_web_wake();
}

}  // namespace kit::web

// No window thread and no pause: the core shows each frame from the program's thread at its
// delay, and the page keeps showing the last frame.
const kit::Backend& kit::pagebackend() {
    static const Backend backend{"page",     false,   Shows::programthread,
                                 opencanvas, nullptr, present,
                                 nullptr,    nullptr, nullptr,
                                 nullptr,    nullptr};
    return backend;
}

kit::Backends kit::platformbackends() {
    return {&kit::pagebackend()};
}
