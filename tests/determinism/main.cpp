// The determinism run as a program of its own, for the browser build's WebAssembly under Node
// and for printing the figures expected.h stores. Exits 0 when the run agrees with them.

#include <cstdio>

#include "tests/determinism/check.h"

int main() {
    DeterminismRun run = rundeterminism();
    std::printf("%s", determinismfigures(run).c_str());
    std::vector<std::string> faults = determinismfaults(run);
    for (const std::string& f : faults) std::printf("differs: %s\n", f.c_str());
    std::printf("determinism: %d passed, %d failed\n", faults.empty() ? 1 : 0,
                faults.empty() ? 0 : 1);
    return faults.empty() ? 0 : 1;
}
