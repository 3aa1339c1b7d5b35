#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "app/player.h"
#include "app/run.h"
#include "bench/walk.h"
#include "kit/pointer.h"
#include "shared/pointerfile.h"

namespace {

// Ten minutes of play and an hour, at 100 frames a second.
constexpr int tenminutes = 60000;
constexpr int anhour = 360000;

// A session of `frames` frames whose pointer moves every frame and whose scene starts over now
// and then, read as a file is.
PointerPath walkpath(int frames) {
    std::string text;
    for (int f = 0; f < frames; ++f) {
        if (f > 0 && f % 9000 == 0) text += "RESTART " + std::to_string(f) + "\n";
        Pointer p = walk(f);
        Pointer q = walk(f + 1);
        text += pointerline(FrameReads{f, p.x, p.y, q.x, q.y});
    }
    PointerPath path;
    std::string error;
    readpointertext(text, 0, path, error);
    return path;
}

// "0.12 ms".
std::string ms(double seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3f ms", seconds * 1000.0);
    return text;
}

// A jump to a frame of a watched ten-minute session, its picture drawn: the frames are taken so
// that every place between two saved states comes up, the farthest from the state before it
// included. The label gives the median and the worst jump; a jump's first visit to a stretch
// not played yet is not among them (the session is played through once first, as a replay's
// window plays it).
void BM_TimelineJump(benchmark::State& state) {
    openwindow();
    static const PointerPath path = walkpath(tenminutes);
    Player player(startscene());
    player.keeppast();
    player.readsession(path, startscene());
    player.play(
        tenminutes, [](Player&) { return Turn::motion; }, [](const Player&) {});
    std::vector<double> took;
    took.reserve(1 << 20);
    int k = 0;
    for (auto _ : state) {
        int frame = static_cast<int>((static_cast<long long>(k++) * 7919) % tenminutes);
        auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(player.seek(frame));
        took.push_back(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(took.begin(), took.end());
    // A label, as for the save: the CSV make bench reads wants the same counters everywhere.
    if (!took.empty())
        state.SetLabel("median " + ms(took[took.size() / 2]) + ", 99.9 % " +
                       ms(took[took.size() * 999 / 1000]) + ", worst " + ms(took.back()) + " of " +
                       std::to_string(took.size()));
}
BENCHMARK(BM_TimelineJump)->Unit(benchmark::kMicrosecond);

// The resident memory, in kB.
long residentkb() {
    std::ifstream in("/proc/self/status");
    std::string word;
    long kb = 0;
    while (in >> word)
        if (word == "VmRSS:") in >> kb;
    return kb;
}

// What a live session's past holds after an hour of play with the pointer moving every frame
// (every frame's reads kept), and after two hours, past the hour it keeps: the growth of the
// resident memory over the player's own.
void BM_TimelineMemory(benchmark::State& state) {
    openwindow();
    std::string label;
    for (auto _ : state) {
        long before = residentkb();
        Player live(startscene());
        live.keeppast();
        int f = 0;
        auto moving = [&f](Player&) {
            Pointer p = walk(f++);
            kit::setpointer(p.x, p.y);
            return Turn::motion;
        };
        live.play(anhour, moving, [](const Player&) {});
        long hour = residentkb();
        live.play(anhour, moving, [](const Player&) {});
        long twohours = residentkb();
        label = "an hour: " + std::to_string((hour - before) / 1024) +
                " MB, two hours: " + std::to_string((twohours - before) / 1024) + " MB";
    }
    state.SetLabel(label);
}
BENCHMARK(BM_TimelineMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
