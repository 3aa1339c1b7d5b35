#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "app/controls.h"
#include "app/play.h"
#include "app/run.h"
#include "app/scene.h"

// The toy's own set-up and frame loop in a real window for a fixed time, its keys taken between
// frames as the toy takes them, counting frames and
// the CPU time the whole process used meanwhile, window thread included. Prints one line:
// "frames seconds cpu-seconds". Needs a display; scripts/window-fps gives it a private Xvfb.

namespace {

double cpuseconds() {
    rusage use{};
    getrusage(RUSAGE_SELF, &use);
    auto seconds = [](timeval t) { return t.tv_sec + t.tv_usec / 1e6; };
    return seconds(use.ru_utime) + seconds(use.ru_stime);
}

}  // namespace

int main(int argc, char** argv) {
    double limit = argc > 1 ? std::atof(argv[1]) : 10.0;
    if (openwindow() != 0) return 1;
    Player player(startscene());
    Controls controls;
    using Clock = std::chrono::steady_clock;
    auto start = Clock::now();
    double cpustart = cpuseconds();
    long frames = 0;
    double elapsed = 0;
    // The toy's own loop, with the clock's word on when to stop.
    player.play(
        endless,
        [&](Player& p) {
            if (elapsed >= limit) return Turn::stop;
            return takekeys(controls, p);
        },
        [&](const Player&) {
            ++frames;
            elapsed = std::chrono::duration<double>(Clock::now() - start).count();
        });
    std::printf("%ld %.3f %.3f\n", frames, elapsed, cpuseconds() - cpustart);
    return 0;
}
