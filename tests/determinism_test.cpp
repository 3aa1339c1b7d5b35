#include <gtest/gtest.h>

#include "kit/graphics.h"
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

// Keys pressed between a frame's reads, while the hand moves, that ask for nothing the frames
// show: letters, Enter, the arrows and '.' while running, and a pause with three steps (frames
// counted as they run, so pausing changes none). The stored frames stay.
TEST_F(Determinism, KeysThatChangeNoFrameLeaveTheStoredFrames) {
    const std::vector<TimedKey> keys = {
        {760, 2, false, 'x'},      {800, 1, true, keyup},    {900, 3, false, keyenter},
        {950, 2, false, '.'},      {1000, 2, false, ' '},    {1000, 3, false, '.'},
        {1000, 3, true, keyright}, {1000, 3, false, '.'},    {1003, 1, false, ' '},
        {1200, 2, true, keyright}, {1300, 0, true, keyleft}, {1400, 1, false, 'q'},
        {2000, 2, true, keydown},
    };
    DeterminismRun run = rundeterminism(keys);
    for (const std::string& fault : determinismfaults(run)) ADD_FAILURE() << fault;
    if (HasFailure()) std::printf("%s", determinismfigures(run).c_str());
    EXPECT_EQ(kbhit(), 0) << "keys left over";
}

// The scene started over three times, once while paused, with keys that do nothing between.
TEST_F(Determinism, KeysThatStartOverGiveTheirStoredFrames) {
    const std::vector<TimedKey> keys = {
        {600, 1, false, 'r'},  {760, 2, false, 'x'},  {1000, 2, false, ' '},
        {1000, 3, false, '.'}, {1001, 0, false, ' '}, {1800, 0, false, 'R'},
        {2400, 1, false, ' '}, {2400, 2, false, 'R'}, {2400, 3, false, ' '},
    };
    DeterminismRun run = rundeterminism(keys);
    for (const std::string& fault : keyeddeterminismfaults(run)) ADD_FAILURE() << fault;
    if (HasFailure()) std::printf("%s", determinismfigures(run).c_str());
    EXPECT_EQ(kbhit(), 0) << "keys left over";
}

}  // namespace
