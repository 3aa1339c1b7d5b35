#include <emscripten.h>

#include <string>
#include <vector>

#include "kit/readlog.h"
#include "shared/pointerfile.h"

// The page's save (web/index.html) takes the session from the program four times a second: the
// pointer file's lines of the frames whose reads changed since it last asked, and the frames
// ended so far. The page's thread asks; the program's thread meets it only at a swap of two
// vectors in kit::takereads, so neither waits on the other's work.
namespace {

// What the page took last, kept until it takes again. Only the page's thread touches them.
struct Taken {
    std::vector<FrameReads> reads;
    std::string text;
};
Taken taken;

}  // namespace

// Takes the lines and returns the frames ended; the lines are at page_readstext until the next
// call.
extern "C" EMSCRIPTEN_KEEPALIVE int page_takereads() {
    taken.reads.clear();
    int frames = kit::takereads(taken.reads);
    taken.text.clear();
    for (const FrameReads& r : taken.reads) taken.text += pointerline(r);
    return frames;
}

extern "C" EMSCRIPTEN_KEEPALIVE const char* page_readstext() {
    return taken.text.c_str();
}
