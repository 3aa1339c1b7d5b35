#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "app/run.h"
#include "app/scene.h"
#include "app/sessionlog.h"
#include "bench/walk.h"
#include "shared/pointerfile.h"

namespace {

// Whole frames of the frame loop on the headless kit, as the recorder runs them with tracing and
// images off. Each batch is one round of the walk. items_per_second is frames per second.
void BM_HeadlessFrame(benchmark::State& state) {
    openwindow();
    Circles circles = startscene();
    while (state.KeepRunningBatch(walklength)) run(circles, walk, walklength, nullptr);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_HeadlessFrame);

// The same frames while the kit records each frame's pointer reads, as verlet-toy --record has
// it, with a consumer taking the record on another thread every quarter of a second: what the
// recording costs the drawing thread.
void BM_HeadlessFrameRecorded(benchmark::State& state) {
    openwindow();
    Circles circles = startscene();
    sessionlog::start();
    std::atomic<bool> done{false};
    std::thread consumer([&done] {
        std::vector<FrameReads> taken;
        std::string text;
        PointerFileText file;
        while (!done.load()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(250));
            int ended = sessionlog::take(taken);
            file.add(taken, ended, text);
            taken.clear();
            text.clear();
        }
    });
    while (state.KeepRunningBatch(walklength)) run(circles, walk, walklength, nullptr);
    done.store(true);
    consumer.join();
    sessionlog::stop();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_HeadlessFrameRecorded);

}  // namespace
