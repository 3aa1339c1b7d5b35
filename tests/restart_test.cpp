// Starting the scene over: the pointer file's RESTART lines read and written, the kit's record
// marking the frame, and the frames after a restart those of a fresh start.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/controls.h"
#include "app/play.h"
#include "app/run.h"
#include "app/sessionlog.h"
#include "kit/keys.h"
#include "shared/pointerfile.h"
#include "tests/fresh_process.h"
#include "tests/pointertext.h"

namespace {

struct GoodCase {
    const char* name;
    const char* text;
    std::vector<int> restarts;
    int lastframe;
};

TEST(RestartLines, ReadAsTheFramesTheSceneStartsOverAt) {
    const GoodCase cases[] = {
        {"none", "0 10 20\n5 30 40\n", {}, 5},
        {"one between frames", "0 10 20\nRESTART 3\n3 10 20\n9 1 1\n", {3}, 9},
        {"at frame 0", "SCENE glibc\nRESTART 0\n0 5 5\n", {0}, 0},
        {"the same frame as the line before", "4 1 2\nRESTART 4\n4 1 2\n", {4}, 4},
        {"twice at one frame is once", "RESTART 2\nRESTART 2\n2 1 1\n", {2}, 2},
        {"the last line", "0 1 1\nRESTART 7\n", {7}, 7},
        {"tabs, spaces and a comment", "\tRESTART   12 # again\r\n", {12}, 12},
        {"several", "RESTART 1\n2 3 3\nRESTART 6\nRESTART 9\n10 4 4\n", {1, 6, 9}, 10},
    };
    for (const GoodCase& c : cases) {
        SCOPED_TRACE(c.name);
        PointerPath path;
        std::string error;
        ASSERT_TRUE(parsepointerpath(c.text, path, error)) << error;
        EXPECT_EQ(path.restarts, c.restarts);
        EXPECT_EQ(path.lastframe, c.lastframe);
    }
}

struct BadCase {
    const char* name;
    const char* text;
    const char* error;
};

TEST(RestartLines, MistakesNameTheLineAndTheFault) {
    const BadCase cases[] = {
        {"no frame", "RESTART\n", "line 1: expected RESTART FRAME, one integer, but found 0 words"},
        {"two frames", "0 1 1\nRESTART 3 4\n",
         "line 2: expected RESTART FRAME, one integer, but found 2 words"},
        {"not an integer", "RESTART soon\n", "line 1: RESTART 'soon' is not an integer"},
        {"negative", "RESTART -1\n", "line 1: RESTART -1 is negative; frames count from 0"},
        {"out of range", "RESTART 99999999999\n",
         "line 1: RESTART 99999999999 is out of range (0..2147483647)"},
        {"before an earlier line's frame", "5 1 1\nRESTART 4\n",
         "line 2: RESTART 4 comes after FRAME 5 on line 1; frames must not decrease"},
        {"a frame line before the restart's frame", "RESTART 6\n5 1 1\n",
         "line 2: FRAME 5 comes after RESTART 6 on line 1; frames must not decrease"},
        {"SCENE after a restart", "RESTART 0\nSCENE musl\n",
         "line 2: SCENE comes after line 1; it must come before every other line"},
    };
    for (const BadCase& c : cases) {
        SCOPED_TRACE(c.name);
        PointerPath path;
        std::string error;
        EXPECT_FALSE(parsepointerpath(c.text, path, error));
        EXPECT_EQ(error, c.error);
    }
}

// Only frames a run reaches are kept: a reader for 5 frames keeps no restart at frame 5.
TEST(RestartLines, OnlyTheRunsFramesAreKept) {
    PointerFileReader reader(5);
    std::string error;
    for (const char* line : {"RESTART 2", "RESTART 4", "RESTART 5", "7 1 1"})
        ASSERT_TRUE(reader.add(line, error)) << error;
    EXPECT_EQ(reader.path().restarts, (std::vector<int>{2, 4}));
}

// A frame the scene started over at is a RESTART line, then the frame's own line.
TEST(RestartLines, WrittenBeforeTheirFramesLine) {
    PointerFileText text;
    std::string out;
    FrameReads first{0, 10, 20, 10, 20, false};
    FrameReads again{4, 10, 20, 10, 20, true};
    FrameReads moved{6, 30, 40, 31, 41, false};
    text.add({first, again, moved}, 9, out);
    EXPECT_EQ(out, "0 10 20\nRESTART 4\n4 10 20\n6 30 40 31 41\n8 30 40 31 41\n");
}

using RestartRun = FreshProcess;

// The kit's record marks the frame the scene started over at, even when its reads are the
// frame before's, and the lines replay to the same restarts.
TEST_F(RestartRun, TheRecordMarksTheFrameAndReplaysIt) {
    std::vector<FrameReads> taken;
    sessionlog::start();
    openwindow();
    Circles circles = startscene();
    Controls controls;
    run(
        circles,
        [](int) {
            return Pointer{400, 300};
        },
        10,
        [](int f, const Circles&) {
            if (f == 3 || f == 6) kit::presskey('r');
        },
        [&controls](Player& p) { takekeys(controls, p); });
    taken.clear();
    int ended = sessionlog::take(taken);
    sessionlog::stop();
    // Frames count from the process's first; the record's first frame is this run's.
    ASSERT_FALSE(taken.empty());
    int start = taken.front().frame;
    for (FrameReads& r : taken) r.frame -= start;
    PointerFileText text;
    std::string out;
    text.add(taken, ended - start, out);
    EXPECT_EQ(out, "0 400 300\nRESTART 4\n4 400 300\nRESTART 7\n7 400 300\n9 400 300\n");
    PointerPath path;
    std::string error;
    ASSERT_TRUE(parsepointerpath(out, path, error)) << error;
    EXPECT_EQ(path.restarts, (std::vector<int>{4, 7}));
}

std::vector<Vector> positions(const Circles& circles) {
    std::vector<Vector> out;
    for (const Circle& c : circles) out.push_back(c.getpos());
    return out;
}

bool same(const std::vector<Vector>& a, const std::vector<Vector>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].getx() != b[i].getx() || a[i].gety() != b[i].gety()) return false;
    return true;
}

// The frames after a restart are a fresh start's, bit for bit, whatever came before: the pull
// too starts again at (0, 500). Replayed from RESTART lines as the recorder does, or started
// over by the R key as the toy does.
TEST_F(RestartRun, FramesAfterARestartAreAFreshStarts) {
    auto pointer = [](int f) { return Pointer{100 + 7 * f % 600, 500 - 3 * f % 400}; };
    // A fresh start's frames under the pointer of frames 40 on.
    openwindow();
    Circles fresh = startscene();
    std::vector<std::vector<Vector>> want;
    run(
        fresh, [&](int f) { return pointer(40 + f); }, 20,
        [&](int, const Circles& c) { want.push_back(positions(c)); });
    reset();

    struct Case {
        const char* name;
        bool bykey;
    };
    for (Case c : {Case{"RESTART lines", false}, Case{"the R key", true}}) {
        SCOPED_TRACE(c.name);
        openwindow();
        Circles circles = startscene();
        // The same pointer as a session file's steps, with its restarts.
        PointerPath session;
        for (int f = 0; f < 60; ++f) {
            Pointer at = pointer(f);
            session.steps.push_back({f, at.x, at.y, at.x, at.y});
        }
        session.lastframe = 59;
        session.restarts = {12, 40};
        Controls controls;
        std::vector<std::vector<Vector>> got;
        auto keep = [&](int f, const Circles& now) {
            if (c.bykey && (f == 11 || f == 39)) kit::presskey('R');
            if (f >= 40) got.push_back(positions(now));
        };
        if (c.bykey)
            run(circles, pointer, 60, keep, [&controls](Player& p) { takekeys(controls, p); });
        else
            replayframes(session, circles, 60, keep);
        ASSERT_EQ(got.size(), want.size());
        for (std::size_t i = 0; i < got.size(); ++i)
            EXPECT_TRUE(same(got[i], want[i])) << "frame " << 40 + i;
        reset();
    }
}

}  // namespace
