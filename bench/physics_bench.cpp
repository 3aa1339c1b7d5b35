#include <benchmark/benchmark.h>

#include "app/frame.h"
#include "app/scene.h"
#include "app/steering.h"
#include "bench/walk.h"
#include "kit/graphics.h"
#include "kit/pointer.h"

namespace {

// The physics of one frame: the 190-pair contact pass, the rod, twenty integrations with their
// clamps and the steering, on the real scene with the pointer moving. Steering includes its
// centre line on the headless picture; BM_CentreLine shows what that line costs on its own.
// It runs the frame in pieces, without its drawing, so it places the pointer itself.
void BM_PhysicsFrame(benchmark::State& state) {
    openwindow();
    Circles circles = startscene();
    int f = 0;
    for (auto _ : state) {
        Pointer p = walk(f++);
        kit::setpointer(p.x, p.y);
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
    openwindow();
    int f = 0;
    for (auto _ : state) {
        Pointer p = walk(f++);
        line(p.x, p.y, width / 2, height / 2);
    }
}
BENCHMARK(BM_CentreLine);

}  // namespace
