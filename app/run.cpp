/*
 * Opens the window and steps the scene, calling the caller's hooks around each frame.
 */
#include "app/run.h"

#include "app/frame.h"
#include "kit/graphics.h"
#include "kit/pointer.h"

int openwindow() {
    return initwindow(width, height, windowtitle, 0, 0, false, true);
}

void run(Circles& circles, const PointerScript& pointer, int frames, const AfterFrame& after,
         const BeforeFrame& before) {
    // A count of 3 runs f = 0, 1, 2; zero, or a negative other than endless, runs none.
    for (int f = 0; frames == endless || f < frames; ++f) {
        // Placed before the frame, so this frame's steering phase reads it.
        if (pointer) {
            Pointer p = pointer(f);
            kit::setpointer(p.x, p.y);
        }
        if (before) before(f, circles);
        frame(circles);
        if (after) after(f, circles);
    }
}
