#include <benchmark/benchmark.h>

#include "tools/record/run.h"
#include "tools/record/tour.h"

namespace {

// The recorder's own frame loop with no trace and no images: nothing but the frames on the
// headless kit. Each run sets the scene up once, which a long run makes negligible.
// items_per_second is frames per second.
void BM_RecorderLoop(benchmark::State& state) {
    const int frames = 10000;
    PointerPath path = tourpath(frames);
    for (auto _ : state) runscene(path, frames, {}, {});
    state.SetItemsProcessed(state.iterations() * frames);
}
BENCHMARK(BM_RecorderLoop)->Unit(benchmark::kMillisecond);

}  // namespace
