#include "app/page_handover.h"

#include <emscripten.h>

#include <vector>

#include "app/sessionlog.h"
#include "kit/readlog.h"
#include "kit/web/handover.h"

namespace {

// What kit_web_handover hands over, kept until the next call.
std::vector<int> handed;

}  // namespace

// The one-thread program's side, called by the page on its own thread (kitHandover.give), so the
// program is between frames (or not started, and never starts). Hands over what the threaded
// program needs to run the same session to the same frame: the words [count of words, frames
// ended, then for each frame whose reads differ from the frame before's, from frame 0: frame, x,
// y, x2, y2].
extern "C" EMSCRIPTEN_KEEPALIVE const int* kit_web_handover() {
    std::vector<FrameReads> reads;
    int frames = sessionlog::take(reads);
    handed.assign({0, frames});
    for (const FrameReads& r : reads) handed.insert(handed.end(), {r.frame, r.x, r.y, r.x2, r.y2});
    handed[0] = static_cast<int>(handed.size());
    return handed.data();
}

bool takehanded(PointerPath& path) {
    std::vector<kit::Reads> reads;
    int frames = 0;
    kit::web::taken(reads, frames);
    if (frames <= 0) return false;
    PointerPath replay;
    for (const kit::Reads& r : reads) replay.steps.push_back({r.frame, r.x, r.y, r.x2, r.y2});
    replay.lastframe = frames - 1;
    path = std::move(replay);
    return true;
}
