#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "app/scene.h"
#include "kit/graphics.h"
#include "kit/identity.h"
#include "tests/window_shapes.h"

// Drives the desktop window for the window tests. Modes:
//   follow          the shapes and a circle about the pointer every frame, then delay(10);
//                   prints "frame x y" with the pointer as read in each frame
//   slow            clears, waits 20 ms, draws the shapes, delay(10): a half-drawn frame
//                   would show if the window showed the live picture; prints "frame G" with
//                   the milliseconds G since the previous delay began
//   still           draws the shapes once and never calls delay
//   blank W H TITLE LEFT TOP   opens that window and draws nothing
//   frames N        N frames of follow, then returns from main
//   noclose         follow in a window opened with closeflag false
//   named           follow, named "kit-probe" for the window system before initwindow
// Each mode prints "ready R" with initwindow's result once it returned.
namespace {

void shapes() {
    drawshapes([](int a, int b, int c, int d) { line(a, b, c, d); },
               [](int x, int y, int r) { circle(x, y, r); });
}

void ready(int result) {
    std::printf("ready %d\n", result);
    std::fflush(stdout);
}

[[noreturn]] void idle() {
    for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));
}

void follow(long frame) {
    cleardevice();
    shapes();
    int x = mousex();
    int y = mousey();
    circle(x, y, pointerradius);
    // Written at once: the process may end by a close request, which flushes nothing.
    std::printf("frame %ld %d %d\n", frame, x, y);
    std::fflush(stdout);
    delay(10);
}

}  // namespace

int main(int argc, char** argv) {
    std::string mode = argc > 1 ? argv[1] : "follow";
    if (mode == "blank" && argc == 7) {
        ready(initwindow(std::atoi(argv[2]), std::atoi(argv[3]), argv[4], std::atoi(argv[5]),
                         std::atoi(argv[6])));
        idle();
    }
    if (mode == "named") kit::identify({"kit-probe", nullptr});
    if (mode == "noclose") {
        ready(initwindow(width, height, windowtitle, 0, 0, false, false));
        for (long frame = 0;; ++frame) follow(frame);
    }
    ready(initwindow(800, 600));
    if (mode == "follow" || mode == "named")
        for (long frame = 0;; ++frame) follow(frame);
    if (mode == "frames" && argc == 3) {
        for (long frame = 0, n = std::atol(argv[2]); frame < n; ++frame) follow(frame);
        return 0;
    }
    if (mode == "slow") {
        auto last = std::chrono::steady_clock::now();
        for (;;) {
            cleardevice();
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            shapes();
            auto now = std::chrono::steady_clock::now();
            long gap = static_cast<long>(
                std::chrono::duration_cast<std::chrono::milliseconds>(now - last).count());
            last = now;
            std::printf("frame %ld\n", gap);
            std::fflush(stdout);
            delay(10);
        }
    }
    if (mode == "still") {
        shapes();
        idle();
    }
    std::fprintf(stderr, "unknown mode\n");
    return 2;
}
