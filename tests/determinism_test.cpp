#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kit/graphics.h"
#include "kit/readlog.h"
#include "shared/pointerfile.h"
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

std::vector<FrameReads> taken;
// The kit counts frames for the whole process; the run's count from its first.
int firstframe = 0;

void takeframe(const kit::Reads& r) {
    taken.push_back(FrameReads{r.frame - firstframe, r.x, r.y, r.x2, r.y2});
}

// The run's frames as the toy's --record writes them, read back, then played again from the file
// by the window's player at a quarter of the toy's pace, at twice and at four times it: a slower
// pace only waits longer between frames, and a faster one runs some frames for their motion
// alone, so the stored frames stay (every frame stored is one that a faster pace shows).
TEST_F(Determinism, ThePaceChangesNoFrameOfAReplay) {
    taken.clear();
    firstframe = kit::framesended();
    kit::onframereads(takeframe);
    DeterminismRun live = rundeterminism();
    kit::onframereads(nullptr);
    for (const std::string& fault : determinismfaults(live)) ADD_FAILURE() << "live: " << fault;
    std::string text;
    PointerFileText lines;
    lines.add(taken, determinismframes, text);
    PointerPath path;
    std::string error;
    ASSERT_TRUE(readpointertext(text, 0, path, error)) << error;
    ASSERT_EQ(path.lastframe, determinismframes - 1);

    reset();
    const std::vector<TimedKey> keys = {
        {0, 0, false, '-'},    {0, 0, false, '-'},    {40, 0, false, '+'},   {40, 0, false, '='},
        {40, 0, false, '+'},   {1500, 0, false, '+'}, {2100, 0, false, '-'}, {2100, 0, false, '-'},
        {2140, 0, false, '+'}, {2140, 0, false, '+'},
    };
    DeterminismRun replayed = replaydeterminism(path, keys);
    for (const std::string& fault : determinismfaults(replayed))
        ADD_FAILURE() << "replayed: " << fault;
    if (HasFailure()) std::printf("%s", determinismfigures(replayed).c_str());
    EXPECT_EQ(kbhit(), 0) << "keys left over";
}

}  // namespace
