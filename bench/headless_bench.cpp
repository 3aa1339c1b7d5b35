#include <benchmark/benchmark.h>

#include "app/run.h"
#include "app/scene.h"
#include "bench/walk.h"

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

}  // namespace
