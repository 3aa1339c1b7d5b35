#include "app/pointerreplay.h"

#include <algorithm>

#include "app/scene.h"
#include "kit/readlog.h"

static_assert(pointerfilewidth == width && pointerfileheight == height,
              "a pointer file's positions are in the scene's window");

FramePointer readsat(const PointerPath& path, int frame) {
    auto after = std::upper_bound(path.steps.begin(), path.steps.end(), frame,
                                  [](int f, const FrameReads& s) { return f < s.frame; });
    if (after == path.steps.begin()) return FramePointer{{0, 0}, {0, 0}};
    const FrameReads& s = *(after - 1);
    return FramePointer{{s.x, s.y}, {s.x2, s.y2}};
}

PointerScript pointerreplay(const PointerPath& path) {
    // The placed pointer gives the first reads, the kit's script the later ones, so a hand that
    // moved between them replays as it moved.
    return [&path](int f) {
        FramePointer reads = readsat(path, f);
        kit::setlaterreads(reads.then.x, reads.then.y);
        return reads.first;
    };
}
