/*
 * Plays a Player from the given scene for the asked number of frames, with the caller's hooks
 * around each one.
 */
#include "app/run.h"

#include "kit/graphics.h"
#include "kit/pointer.h"

int openwindow() {
    return initwindow(width, height, windowtitle, 0, 0, false, true);
}

void run(Circles& circles, const PointerScript& pointer, int frames, const AfterFrame& after,
         const BeforeFrame& before) {
    // startstate alone would give the first pull, (0, 500); savestate puts in the pull as it
    // stands.
    Player player(savestate(startstate(circles)));
    int f = 0;
    player.play(
        frames,
        [&](Player& p) {
            // Placed before the frame, so this frame's steering phase reads it.
            if (pointer) {
                Pointer at = pointer(f);
                kit::setpointer(at.x, at.y);
            }
            if (before) before(p);
            return Turn::frame;
        },
        [&](const Player& p) {
            if (after) after(f, p.circles());
            ++f;
        });
    circles = player.circles();
}
