#include <benchmark/benchmark.h>

#include "app/frame.h"
#include "app/scene.h"
#include "app/steering.h"
#include "bench/walk.h"
#include "kit/graphics.h"
#include "kit/headless.h"

namespace {

// The physics of one frame: the 190-pair contact pass, the rod, twenty integrations with their
// clamps and the steering, on the real scene with the pointer moving. Steering includes its
// centre line on the headless picture; BM_CentreLine shows what that line costs on its own.
void BM_PhysicsFrame(benchmark::State& state) {
    initwindow(width, height);
    Circles circles = makecircles();
    place(circles);
    Walk walk;
    int i = 0;
    for (auto _ : state) {
        headless_setpointer(walk.x[i], walk.y[i]);
        i = (i + 1) % Walk::length;
        resolvecontacts(circles);
        holdrod(circles);
        integrate(circles);
        steer(circles);
        benchmark::DoNotOptimize(circles);
    }
}
BENCHMARK(BM_PhysicsFrame);

// The steering's centre line through the kit: the part of BM_PhysicsFrame that is drawing.
void BM_CentreLine(benchmark::State& state) {
    initwindow(width, height);
    Walk walk;
    int i = 0;
    for (auto _ : state) {
        line(walk.x[i], walk.y[i], width / 2, height / 2);
        i = (i + 1) % Walk::length;
    }
}
BENCHMARK(BM_CentreLine);

}  // namespace
