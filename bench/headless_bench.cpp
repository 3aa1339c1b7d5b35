#include <benchmark/benchmark.h>

#include "app/frame.h"
#include "app/scene.h"
#include "bench/walk.h"
#include "kit/graphics.h"
#include "kit/headless.h"

namespace {

// Whole frames on the headless kit with no call log and no frame hook, as the recorder runs
// them with tracing and images off. items_per_second is frames per second.
void BM_HeadlessFrame(benchmark::State& state) {
    initwindow(width, height);
    headless_log(nullptr);
    headless_onframe(nullptr);
    Circles circles = makecircles();
    place(circles);
    Walk walk;
    int i = 0;
    for (auto _ : state) {
        headless_setpointer(walk.x[i], walk.y[i]);
        i = (i + 1) % Walk::length;
        frame(circles);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_HeadlessFrame);

}  // namespace
