/*
 * Walks a path's sorted steps and restarts alongside a frame number, so frames read in order need
 * no search. next gives a frame and moves on; seek finds its places by bisection, and next calls
 * it when the path's count of BACK lines has changed.
 */
#include "app/sessioncursor.h"

#include <algorithm>
#include <climits>
#include <iterator>

#include "app/scene.h"

static_assert(pointerfilewidth == width && pointerfileheight == height,
              "a pointer file's positions are in the scene's window");

namespace {

const PointerPath nothing;

}  // namespace

SessionCursor::SessionCursor() : path(&nothing) {}

SessionCursor::Frame SessionCursor::next() {
    const PointerPath& p = *path;
    // Steps and restarts past a BACK line's frame went, so the places kept here may be gone.
    if (p.backs.size() != backs) seek(at);
    bool again = at == 0;
    for (; restart < p.restarts.size() && p.restarts[restart] <= at; ++restart)
        if (p.restarts[restart] == at) again = true;
    while (step < p.steps.size() && p.steps[step].frame <= at) ++step;
    FramePointer reads{{0, 0}, {0, 0}};
    // The step in force is the one just before the place: with steps at frames 0 and 5, frame 3
    // leaves step at 1 and reads the step of frame 0.
    if (step > 0) {
        const FrameReads& s = p.steps[step - 1];
        reads = FramePointer{{s.x, s.y}, {s.x2, s.y2}};
    }
    Frame f{at, reads, again};
    // The number stops at INT_MAX rather than overflow.
    if (at < INT_MAX) ++at;
    return f;
}

void SessionCursor::seek(int frame) {
    const PointerPath& p = *path;
    at = frame;
    backs = p.backs.size();
    auto steps = std::lower_bound(p.steps.begin(), p.steps.end(), frame,
                                  [](const FrameReads& s, int f) { return s.frame < f; });
    step = static_cast<std::size_t>(std::distance(p.steps.begin(), steps));
    // A restart at the frame itself stays ahead of the place, or next would not report it.
    auto restarts = std::lower_bound(p.restarts.begin(), p.restarts.end(), frame);
    restart = static_cast<std::size_t>(std::distance(p.restarts.begin(), restarts));
}

FramePointer readsat(const PointerPath& path, int frame) {
    SessionCursor cursor(path);
    cursor.seek(frame);
    return cursor.next().reads;
}
