#pragma once

#include <cstdint>

// What both of the page's back ends share: the canvas, the count of the frame on it, the record
// of pointer reads and the pointer over the canvas. The page's side is kit/web/page.js, whose
// functions run on the page's thread, called from any (a worker waits for the page's thread to
// run them).
extern "C" {
// Hands the pointer over the page's canvas to the kit (kit::setpointer) as it moves, in pixels
// of a width x height picture.
void kit_web_listen(int width, int height);
}

namespace kit::web {

// Finds the page's canvas (the page keeps its own title). `shown` is
// the 32-bit count of the frame the canvas shows, which the page reads as Module.kitFrames(). False
// when the page has no canvas: the back end then reports nocanvas.
bool opencanvas(const char* title, const void* shown);
constexpr const char* nocanvas = "The page has no canvas to draw on.";

// A pixel of the picture (0x00RRGGBB) as the canvas takes it: the bytes R, G, B, 255, the word
// 0xFFBBGGRR on little-endian WebAssembly. The picture is black and white, which read the same
// either way round, so setting the alpha is all it takes.
constexpr std::uint32_t canvaspixel(std::uint32_t pixel) {
    return 0xFF000000u | pixel;
}

}  // namespace kit::web
