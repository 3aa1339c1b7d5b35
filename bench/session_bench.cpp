#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "app/run.h"
#include "bench/walk.h"
#include "shared/pointerfile.h"
#include "tools/record/growingsession.h"

namespace {

// The pointer file of a session whose pointer moves every frame, as the page hands it over.
std::string walkfile(int frames) {
    std::string text;
    for (int f = 0; f < frames; ++f) {
        Pointer p = walk(f);
        text += pointerline(FrameReads{f, p.x, p.y, p.x, p.y});
    }
    return text;
}

// The page's replay following a session, frame by frame, the pointer file parsed as it comes:
// what keeping a session saveable costs beside the toy. items_per_second is frames per second.
void BM_SessionFollow(benchmark::State& state) {
    openwindow();
    const std::string text = walkfile(walklength);
    GrowingSession session(1000);
    std::string error;
    int frames = 0;
    for (auto _ : state) {
        session.add(text, error);
        frames += walklength;
        session.follow(frames + 1001);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(frames));
}
BENCHMARK(BM_SessionFollow)->Unit(benchmark::kMillisecond);

// A save: the GIF of the last 10 seconds (1000 frames replayed, 500 written) and the pointer file,
// of a session of 20 seconds whose pointer never rests.
void BM_SessionSave(benchmark::State& state) {
    openwindow();
    std::string error;
    std::size_t bytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        GrowingSession session(1000);
        session.add(walkfile(2001), error);
        session.follow(2002);
        std::FILE* out = std::tmpfile();
        state.ResumeTiming();
        session.write(2001, out, error);
        benchmark::DoNotOptimize(session.pointerfile(2001));
        state.PauseTiming();
        bytes = static_cast<std::size_t>(std::ftell(out));
        std::fclose(out);
        state.ResumeTiming();
    }
    // A label, not a counter: the CSV that make bench reads wants the same counters in every
    // benchmark, and stops at one that only this one has.
    state.SetLabel("GIF of " + std::to_string(bytes) + " bytes");
}
BENCHMARK(BM_SessionSave)->Unit(benchmark::kMillisecond);

}  // namespace
