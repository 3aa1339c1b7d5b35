// The one player: a running scene saved and put back as one value, the session cursor over
// paths that restart, step and grow, and the player stepped by a clock the test owns.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/player.h"
#include "app/run.h"
#include "app/scene.h"
#include "app/scenestate.h"
#include "app/sessioncursor.h"
#include "kit/pointer.h"
#include "physics/circle.h"
#include "shared/pointerfile.h"
#include "tests/fresh_process.h"

namespace {

bool samecircles(const Circles& a, const Circles& b) {
    for (int i = 0; i < size; ++i) {
        const Circle& p = a[static_cast<std::size_t>(i)];
        const Circle& q = b[static_cast<std::size_t>(i)];
        if (p.getpos().getx() != q.getpos().getx() || p.getpos().gety() != q.getpos().gety() ||
            p.getprevpos().getx() != q.getprevpos().getx() ||
            p.getprevpos().gety() != q.getprevpos().gety() || p.getr() != q.getr())
            return false;
    }
    return true;
}

using SceneStateTest = FreshProcess;

// A scene saved mid-run and put back, after the process's pull was moved elsewhere, plays on to
// the very frames it would have played: circles, pull and frame number all come back.
TEST_F(SceneStateTest, SavedAndRestoredPlaysOnToTheSameFrames) {
    openwindow();
    Player player(startscene());
    kit::setpointer(700, 100);
    auto frame = [](Player&) { return Turn::frame; };
    auto nothing = [](const Player&) {};
    player.play(30, frame, nothing);
    SceneState saved = player.save();
    EXPECT_EQ(saved.frame, 30);
    // (400 - 700) / 800 * -200 = 75, (300 - 100) / 600 * -200 = -66.66...
    EXPECT_EQ(saved.pull.getx(), 75.0);
    EXPECT_EQ(saved.pull.gety(), 200.0 / 600.0 * -200.0);
    player.play(20, frame, nothing);
    const Circles want = player.circles();
    const Vector wantpull = acceleration;

    acceleration = Vector(1, 2);
    player.restore(saved);
    EXPECT_EQ(acceleration.getx(), 75.0) << "restoring did not set the pull";
    EXPECT_EQ(player.frame(), 30);
    player.play(20, frame, nothing);
    EXPECT_TRUE(samecircles(player.circles(), want));
    EXPECT_EQ(acceleration.getx(), wantpull.getx());
    EXPECT_EQ(acceleration.gety(), wantpull.gety());
    EXPECT_EQ(player.frame(), 50);
}

// A scene's start is its placement, at rest, under (0, 500), at frame 0; a start over keeps the
// frame count and puts back circles and pull.
TEST_F(SceneStateTest, StartAndStartOver) {
    const Circles placed = startscene();
    SceneState s = startstate(placed);
    EXPECT_TRUE(samecircles(s.circles, placed));
    EXPECT_TRUE(samecircles(s.first, placed));
    EXPECT_EQ(s.pull.getx(), 0.0);
    EXPECT_EQ(s.pull.gety(), 500.0);
    EXPECT_EQ(s.frame, 0);
    s.circles[3].setpos(Vector(1, 1));
    s.frame = 12;
    acceleration = Vector(5, 5);
    startover(s);
    EXPECT_TRUE(samecircles(s.circles, placed));
    EXPECT_EQ(acceleration.gety(), 500.0);
    EXPECT_EQ(s.frame, 12);
}

// One frame as the cursor gives it: its reads and whether the scene starts over before it.
struct Given {
    int x, y, x2, y2;
    bool restart;
};

struct CursorCase {
    const char* name;
    std::string file;
    std::vector<Given> frames;  // frames 0, 1, ...
};

PointerPath pathof(const std::string& text) {
    PointerFileReader reader;
    std::string error;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        EXPECT_TRUE(reader.add(text.substr(at, end - at), error)) << error;
        at = end + 1;
    }
    return reader.path();
}

TEST(SessionCursorTest, GivesEachFramesReadsAndRestarts) {
    const CursorCase cases[] = {
        {"nothing named: the pointer not moved, a start at 0",
         "",
         {{0, 0, 0, 0, true}, {0, 0, 0, 0, false}}},
        {"a step holds until the next",
         "0 5 6\n2 7 8 9 10\n",
         {{5, 6, 5, 6, true}, {5, 6, 5, 6, false}, {7, 8, 9, 10, false}, {7, 8, 9, 10, false}}},
        {"before the first step the pointer is at 0, 0",
         "2 7 8\n",
         {{0, 0, 0, 0, true}, {0, 0, 0, 0, false}, {7, 8, 7, 8, false}}},
        {"restarts where the file says",
         "0 1 2\nRESTART 1\n1 1 2\nRESTART 3\n3 4 4\n",
         {{1, 2, 1, 2, true}, {1, 2, 1, 2, true}, {1, 2, 1, 2, false}, {4, 4, 4, 4, true}}},
    };
    for (const CursorCase& c : cases) {
        SCOPED_TRACE(c.name);
        PointerPath path = pathof(c.file);
        SessionCursor cursor(path);
        for (std::size_t f = 0; f < c.frames.size(); ++f) {
            SCOPED_TRACE("frame " + std::to_string(f));
            SessionCursor::Frame got = cursor.next();
            const Given& want = c.frames[f];
            EXPECT_EQ(got.number, static_cast<int>(f));
            EXPECT_EQ(got.reads.first.x, want.x);
            EXPECT_EQ(got.reads.first.y, want.y);
            EXPECT_EQ(got.reads.then.x, want.x2);
            EXPECT_EQ(got.reads.then.y, want.y2);
            EXPECT_EQ(got.restart, want.restart);
            // The same frame reached by a seek.
            SessionCursor jumped(path);
            jumped.seek(static_cast<int>(f));
            SessionCursor::Frame again = jumped.next();
            EXPECT_EQ(again.reads.first.x, want.x);
            EXPECT_EQ(again.reads.then.y, want.y2);
            EXPECT_EQ(again.restart, want.restart || f == 0);
        }
    }
}

// A path that grows while the cursor reads it: frames it did not name yet read its last step,
// and what is added later counts from where the cursor stands.
TEST(SessionCursorTest, FollowsAGrowingPath) {
    PointerFileReader reader;
    std::string error;
    ASSERT_TRUE(reader.add("0 10 20", error)) << error;
    SessionCursor cursor(reader.path());
    EXPECT_EQ(cursor.next().reads.first.x, 10);
    EXPECT_TRUE(cursor.ended()) << "frame 0 was the path's last";
    SessionCursor::Frame one = cursor.next();
    EXPECT_EQ(one.reads.then.y, 20) << "a frame not named yet reads the last step";
    EXPECT_FALSE(one.restart);
    ASSERT_TRUE(reader.add("RESTART 2", error)) << error;
    ASSERT_TRUE(reader.add("2 30 40", error)) << error;
    ASSERT_TRUE(reader.add("3 50 60", error)) << error;
    EXPECT_FALSE(cursor.ended());
    SessionCursor::Frame two = cursor.next();
    EXPECT_EQ(two.reads.first.x, 30);
    EXPECT_TRUE(two.restart);
    SessionCursor::Frame three = cursor.next();
    EXPECT_EQ(three.reads.first.y, 60);
    EXPECT_FALSE(three.restart);
    EXPECT_TRUE(cursor.ended());
}

using PlayerClock = FreshProcess;

// A caller that owns the clock plays the frames that are due, a few at a time, and reaches the
// frames the endless loop reaches in one go: due frames from ticks of 16, 17 and 0 ms at 10 ms a
// frame, carrying the rest.
TEST_F(PlayerClock, SteppedFromOutsideReachesTheSameFrames) {
    openwindow();
    PointerPath path = pathof("0 100 500\nRESTART 7\n9 700 100 710 90\n20 400 300\n");
    auto whole = [](Player&) { return Turn::frame; };
    auto nothing = [](const Player&) {};
    Player once(startscene());
    once.readsession(path, startscene());
    ASSERT_EQ(once.play(30, whole, nothing), 30);
    const Circles want = once.circles();

    reset();
    openwindow();
    Player stepped(startscene());
    stepped.readsession(path, startscene());
    // Animation frames 16 or 17 ms apart, a repeat at 0 ms and a late one at 33 ms, over and over.
    const int ticks[] = {16, 17, 0, 16, 16, 33, 16, 17};
    int clock = 0, shown = 0;
    std::vector<int> played;
    for (int i = 0; shown < 30; ++i) {
        clock += ticks[i % 8];
        int due = std::min(clock / 10, 30) - shown;
        int n = stepped.play(due, whole, nothing);
        EXPECT_EQ(n, due) << "tick " << i;
        shown += n;
        if (i < 8) played.push_back(n);
    }
    // 16, 33, 33, 49, 65, 98, 114, 131 ms: frames 1, 3, 3, 4, 6, 9, 11, 13 due.
    EXPECT_EQ(played, (std::vector<int>{1, 2, 0, 1, 2, 3, 2, 2}));
    EXPECT_EQ(shown, 30);
    EXPECT_TRUE(samecircles(stepped.circles(), want));
    EXPECT_EQ(stepped.frame(), 30);
}

// A caller with no frame for now stops the due frames; one that asks again is asked again, with
// no frame counted.
TEST_F(PlayerClock, StopAndAgain) {
    openwindow();
    Player player(startscene());
    int asked = 0;
    int n = player.play(
        5,
        [&asked](Player&) {
            ++asked;
            if (asked == 2) return Turn::again;
            if (asked == 4) return Turn::stop;
            return Turn::frame;
        },
        [](const Player&) {});
    EXPECT_EQ(n, 2);
    EXPECT_EQ(asked, 4);
    EXPECT_EQ(player.frame(), 2);
}

}  // namespace
