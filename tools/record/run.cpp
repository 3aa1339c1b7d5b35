/*
 * Drives the scene on the headless kit: window and circles are set up once, then each frame gets
 * its pointer, runs and is reported. The picture hook reads `current` by reference, so it names
 * the frame in progress.
 */
#include "tools/record/run.h"

#include "app/frame.h"
#include "kit/graphics.h"
#include "kit/headless.h"

void runscene(const PointerSource& pointer, int frames,
              const std::function<void(int, const Framebuffer&)>& shown,
              const std::function<void(int, const Circles&)>& done) {
    initwindow(width, height, "Windows BGI", 0, 0, false, true);
    Circles circles = makecircles();
    place(circles);
    int current = 0;
    headless_onframe([&](int) {
        if (shown) shown(current, headless_picture());
    });
    for (; current < frames; ++current) {
        // Set before the frame, so this frame's steering phase reads it.
        Pointer p = pointer(current);
        headless_setpointer(p.x, p.y);
        frame(circles);
        if (done) done(current, circles);
    }
    // The hook refers to this call's locals and must not stay installed after they are gone.
    headless_onframe(nullptr);
}

void runscene(const PointerPath& path, int frames,
              const std::function<void(int, const Framebuffer&)>& shown,
              const std::function<void(int, const Circles&)>& done) {
    runscene([&path](int f) { return pointerat(path, f); }, frames, shown, done);
}
