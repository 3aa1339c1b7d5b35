// The kit's record of each frame's pointer reads: which frames it hands on, the lines written for
// them, what the recorder makes of those lines, and a consumer on another thread.

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "app/run.h"
#include "kit/pointer.h"
#include "kit/readlog.h"
#include "shared/pointerfile.h"
#include "tests/fresh_process.h"
#include "tests/pointertext.h"

namespace {

// The pointer of each frame, and where a hand moves it between the frame's reads: the toy reads
// mousey, mousex for circle 0, then mousey, mousex for the pull (reads 0 to 3 of the frame).
struct Move {
    int frame;
    int read;  // the move comes just before this read of the frame
    Pointer to;
};

struct ReadLogCase {
    const char* name;
    std::vector<Pointer> frames;
    std::vector<Move> moves;
    std::string lines;
};

void PrintTo(const ReadLogCase& c, std::ostream* os) {
    *os << c.name;
}

// Runs the frames as the toy would, with the hand's moves, and returns the lines of the record,
// frames counted from the record's start.
std::string played(const ReadLogCase& c, std::vector<FrameReads>* reads = nullptr) {
    std::vector<FrameReads> taken;
    int start = sessionlog::take(taken);
    sessionlog::start();
    int read = 0;
    kitcalls::onpointerread([&] {
        int f = read / 4, k = read % 4;
        ++read;
        for (const Move& m : c.moves)
            if (m.frame == f && m.read == k) kit::setpointer(m.to.x, m.to.y);
    });
    openwindow();
    Circles circles = startscene();
    run(
        circles, [&c](int f) { return c.frames[static_cast<std::size_t>(f)]; },
        static_cast<int>(c.frames.size()), nullptr);
    kitcalls::onpointerread(nullptr);
    taken.clear();
    int ended = sessionlog::take(taken);
    sessionlog::stop();
    EXPECT_EQ(ended - start, static_cast<int>(c.frames.size())) << "frames ended";
    std::string lines;
    for (FrameReads& r : taken) {
        r.frame -= start;
        lines += pointerline(r);
    }
    if (reads) *reads = taken;
    return lines;
}

class ReadLog : public FreshProcess, public testing::WithParamInterface<ReadLogCase> {};

TEST_P(ReadLog, HandsOnTheFramesWhoseReadsChanged) {
    EXPECT_EQ(played(GetParam()), GetParam().lines);
}

// What the record wrote, replayed by the recorder, gives every frame the same reads again.
TEST_P(ReadLog, ReplaysToTheSameReads) {
    const ReadLogCase& c = GetParam();
    std::vector<FrameReads> first;
    std::string lines = played(c, &first);
    PointerPath path;
    std::string error;
    ASSERT_TRUE(parsepointerpath(lines, path, error)) << error;
    reset();
    std::vector<FrameReads> second;
    std::vector<FrameReads> taken;
    int start = sessionlog::take(taken);
    sessionlog::start();
    openwindow();
    Circles circles = startscene();
    replayframes(path, circles, static_cast<int>(c.frames.size()));
    sessionlog::take(second);
    sessionlog::stop();
    std::string relines;
    for (FrameReads& r : second) {
        r.frame -= start;
        relines += pointerline(r);
    }
    EXPECT_EQ(relines, lines);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReadLog,
    testing::Values(
        // The first frame is always handed on, even with the pointer never moved.
        ReadLogCase{"still", {{0, 0}, {0, 0}, {0, 0}}, {}, "0 0 0\n"},
        ReadLogCase{
            "steps", {{1, 1}, {1, 1}, {2, 3}, {2, 3}, {799, 599}}, {}, "0 1 1\n2 2 3\n4 799 599\n"},
        // Moved before the pull's reads of frame 1 and kept there.
        ReadLogCase{"hand_moves_between_pairs",
                    {{1, 1}, {1, 1}, {9, 8}, {9, 8}},
                    {{1, 2, {9, 8}}},
                    "0 1 1\n1 1 1 9 8\n2 9 8\n"},
        // Moved between mousey and mousex of circle 0: its x is new, its y old.
        ReadLogCase{"hand_moves_within_a_pair",
                    {{1, 1}, {1, 1}, {5, 5}},
                    {{1, 1, {5, 5}}},
                    "0 1 1\n1 5 1 5 5\n2 5 5\n"},
        // The same move in two frames in a row is one line, as the format holds it.
        ReadLogCase{"same_move_twice",
                    {{1, 1}, {1, 1}, {1, 1}, {1, 1}},
                    {{1, 2, {7, 7}}, {1, 3, {1, 1}}, {2, 2, {7, 7}}, {2, 3, {1, 1}}},
                    "0 1 1\n1 1 1 1 7\n3 1 1\n"}),
    [](const testing::TestParamInfo<ReadLogCase>& i) { return i.param.name; });

TEST(ReadLogLine, ShortWhenTheLaterReadsGaveTheSame) {
    EXPECT_EQ(pointerline({0, 0, 0, 0, 0}), "0 0 0\n");
    EXPECT_EQ(pointerline({2147483647, 799, 599, 799, 599}), "2147483647 799 599\n");
    EXPECT_EQ(pointerline({12, 1, 2, 3, 2}), "12 1 2 3 2\n");
    EXPECT_EQ(pointerline({12, 1, 2, 1, 3}), "12 1 2 1 3\n");
}

// Takes of the record, each the frames it queued and the frames ended by then, and the text a
// pointer file gets from them.
struct Take {
    std::vector<FrameReads> reads;
    int ended;
};

struct FileTextCase {
    const char* name;
    std::vector<Take> takes;
    std::string text;
};

void PrintTo(const FileTextCase& c, std::ostream* os) {
    *os << c.name;
}

class ReadLogFileText : public testing::TestWithParam<FileTextCase> {};

TEST_P(ReadLogFileText, ReachesTheLastFrameThatEnded) {
    PointerFileText file;
    std::string text;
    for (const Take& t : GetParam().takes) file.add(t.reads, t.ended, text);
    EXPECT_EQ(text, GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Takes, ReadLogFileText,
    testing::Values(
        FileTextCase{"nothing_yet", {{{}, 0}, {{}, 0}}, ""},
        FileTextCase{"first_frame_only", {{{{0, 1, 2, 1, 2}}, 1}}, "0 1 2\n"},
        // The pointer rested from frame 0 to frame 9: a line for frame 9 reaches the end.
        FileTextCase{"rest_after_the_change", {{{{0, 1, 2, 1, 2}}, 10}}, "0 1 2\n9 1 2\n"},
        // Another rest line only when more frames ended; the long form repeats as it was.
        FileTextCase{"rests_across_takes",
                     {{{{0, 1, 2, 3, 4}}, 5}, {{}, 5}, {{}, 8}},
                     "0 1 2 3 4\n4 1 2 3 4\n7 1 2 3 4\n"},
        FileTextCase{"changes_up_to_the_end",
                     {{{{0, 1, 1, 1, 1}, {3, 5, 5, 5, 5}}, 4}, {{{4, 6, 6, 6, 6}}, 7}},
                     "0 1 1\n3 5 5\n4 6 6\n6 6 6\n"}),
    [](const testing::TestParamInfo<FileTextCase>& i) { return i.param.name; });

using ReadLogThreads = FreshProcess;

// A consumer drains the record from its own thread while frames run: every change arrives, once
// and in order (ThreadSanitizer builds check the hand-over).
TEST_F(ReadLogThreads, ConsumerOnAnotherThreadGetsEveryChange) {
    constexpr int frames = 20000;
    std::vector<FrameReads> taken;
    int start = sessionlog::take(taken);
    sessionlog::start();
    std::atomic<bool> done{false};
    std::vector<FrameReads> got;
    std::thread consumer([&] {
        std::vector<FrameReads> batch;
        while (!done.load()) {
            sessionlog::take(batch);
            got.insert(got.end(), batch.begin(), batch.end());
            batch.clear();
            std::this_thread::yield();
        }
    });
    openwindow();
    Circles circles = startscene();
    // A new place every third frame.
    run(
        circles,
        [](int f) {
            return Pointer{f / 3 % 800, f / 3 / 800 % 600};
        },
        frames, nullptr);
    done.store(true);
    consumer.join();
    int ended = sessionlog::take(got);
    sessionlog::stop();
    EXPECT_EQ(ended - start, frames);
    ASSERT_EQ(got.size(), static_cast<std::size_t>((frames + 2) / 3));
    for (std::size_t i = 0; i < got.size(); ++i) {
        int f = static_cast<int>(i) * 3;
        EXPECT_EQ(got[i].frame - start, f);
        EXPECT_EQ(got[i].x, f / 3 % 800);
        if (got[i].frame - start != f) break;
    }
}

}  // namespace
