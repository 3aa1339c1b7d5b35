#include <gtest/gtest.h>

#include "tests/determinism/check.h"
#include "tests/fresh_process.h"

namespace {

using Determinism = FreshProcess;

// The fixed scene under the fixed pointer script gives, bit for bit, the positions and pictures
// stored in tests/determinism/expected.h: here, in the Windows build under Wine, and in the
// browser build's WebAssembly under Node (the determinism.wasm test).
TEST_F(Determinism, FixedSceneGivesTheStoredFrames) {
    DeterminismRun run = rundeterminism();
    for (const std::string& fault : determinismfaults(run)) ADD_FAILURE() << fault;
    if (HasFailure()) std::printf("%s", determinismfigures(run).c_str());
}

}  // namespace
