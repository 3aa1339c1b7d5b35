#include <benchmark/benchmark.h>

#include <string>

#include "bench/handsessions.h"
#include "shared/sessionlink.h"

namespace {

// Ten minutes of play, as each kind of hand gives them.
constexpr int tenminutes = 60000;

Hand handof(const benchmark::State& state) {
    return static_cast<Hand>(state.range(0));
}

// Making the link of a ten-minute session, from the session as the reader holds it.
void BM_LinkMake(benchmark::State& state) {
    const PointerPath path = handpath(handof(state), tenminutes);
    std::string link, error;
    for (auto _ : state) {
        sessionlink(path, defaultpage, link, error);
        benchmark::DoNotOptimize(link);
    }
    state.SetLabel(std::string(handname(handof(state))) + ", " + std::to_string(link.size()) +
                   " characters");
}
BENCHMARK(BM_LinkMake)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

// Reading it back: the fragment decoded to the pointer file's lines, and those read as a file.
void BM_LinkRead(benchmark::State& state) {
    std::string link, error;
    sessionlink(handpath(handof(state), tenminutes), defaultpage, link, error);
    PointerPath path;
    for (auto _ : state) {
        readlink(link, 0, path, error);
        benchmark::DoNotOptimize(path);
    }
    state.SetLabel(std::string(handname(handof(state))) + ", " + std::to_string(path.steps.size()) +
                   " steps");
}
BENCHMARK(BM_LinkRead)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

}  // namespace
