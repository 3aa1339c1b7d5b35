#include <benchmark/benchmark.h>

#include <array>

#include "app/run.h"
#include "app/scene.h"
#include "bench/walk.h"
#include "kit/picture.h"
#include "physics/toint.h"

namespace {

// The 22 drawing calls of one frame of the real scene: the rod, twenty outlines, the centre line.
struct Drawing {
    std::array<int, 4> rod{};
    std::array<std::array<int, 3>, size> outlines{};
    std::array<int, 4> centre{};
};

// Runs the scene for a while with the pointer moving, then keeps what the next frame draws.
// After frame(), prevpos is exactly where each circle was drawn.
Drawing snapshot(int frames) {
    openwindow();
    Circles circles = startscene();
    run(circles, walk, frames, nullptr);
    Drawing p;
    Vector a = circles[9].getprevpos(), b = circles[11].getprevpos();
    p.rod = {toint(a.getx()), toint(a.gety()), toint(b.getx()), toint(b.gety())};
    for (int k = 0; k < size; ++k) {
        Vector c = circles[k].getprevpos();
        p.outlines[k] = {toint(c.getx()), toint(c.gety()), toint(circles[k].getr())};
    }
    Vector o = circles[0].getpos();
    p.centre = {toint(o.getx()), toint(o.gety()), width / 2, height / 2};
    return p;
}

void draw(Picture& fb, const Drawing& p) {
    fb.clear();
    fb.line(p.rod[0], p.rod[1], p.rod[2], p.rod[3]);
    for (const auto& c : p.outlines) fb.circle(c[0], c[1], c[2]);
    fb.line(p.centre[0], p.centre[1], p.centre[2], p.centre[3]);
}

// Clear and the frame's 22 drawing calls on an 800 x 600 picture.
void BM_RasterFrame(benchmark::State& state) {
    Drawing p = snapshot(500);
    Picture fb(width, height);
    for (auto _ : state) {
        draw(fb, p);
        // The frame's result is the tiles' masks; the pixels are written out only when read.
        benchmark::DoNotOptimize(fb.inkmask(0));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_RasterFrame);

}  // namespace
