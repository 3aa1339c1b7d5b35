/*
 * Drives the frame loop with the player's keys, either live through run() or from a recorded path.
 * In a replay, each turn settles the keys, then any restart, then the pointer reads, which must be
 * set before frame() uses them.
 */
#include "app/play.h"

#include <algorithm>

#include "app/controls.h"
#include "app/frame.h"
#include "app/pointerreplay.h"
#include "app/restart.h"
#include "app/run.h"
#include "kit/readlog.h"

BeforeFrame takekeys(Controls& controls, const Circles& first) {
    // The start is captured by value, as run() moves the circles; the controls are held by
    // reference and must outlive the callback.
    return [&controls, first](int, Circles& circles) {
        if (controls.between() != Controls::Next::restart) return;
        startover(circles, first);
        kit::noterestart();
    };
}

void play(Circles& circles) {
    Controls controls;
    run(circles, nullptr, endless, nullptr, takekeys(controls, circles));
}

void playback(const PointerPath& path) {
    const Circles first = startscene(path.scene);
    Circles circles = first;
    Controls controls;
    // A file that names no frame plays the frames of one that ends where it begins.
    const int frames = std::max(path.lastframe + 1, 1);
    for (int f = 0;; ++f) {
        Controls::Next next = f < frames ? controls.between() : controls.atend();
        // Past the last frame atend() returns only for a restart, so f goes back to 0 before any
        // read.
        if (next == Controls::Next::restart) f = 0;
        if (f == 0 || std::binary_search(path.restarts.begin(), path.restarts.end(), f))
            startover(circles, first);
        FramePointer reads = readsat(path, f);
        kit::setreads(reads.first.x, reads.first.y, reads.then.x, reads.then.y);
        frame(circles);
    }
}
