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
#include "app/sessionlog.h"
#include "kit/headless.h"
#include "kit/pointer.h"
#include "kit/readlog.h"
#include "physics/circle.h"
#include "shared/pointerfile.h"
#include "tests/fresh_process.h"
#include "tests/picturepixels.h"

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
        {"a restart at frame 0, where every session starts anyway, and the frames go on",
         "RESTART 0\n0 3 4\nRESTART 2\n",
         {{3, 4, 3, 4, true}, {3, 4, 3, 4, false}, {3, 4, 3, 4, true}, {3, 4, 3, 4, false}}},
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

using PlayerTime = FreshProcess;

// A session of `frames` frames whose pointer moves every frame, starting over before each of
// `restarts`, as a pointer file.
std::string movingsession(int frames, const std::vector<int>& restarts) {
    std::string text;
    for (int f = 0; f < frames; ++f) {
        for (int r : restarts)
            if (r == f) text += "RESTART " + std::to_string(f) + "\n";
        text += std::to_string(f) + " " + std::to_string((f * 7) % 800) + " " +
                std::to_string((f * 13) % 600) + " " + std::to_string((f * 7 + 3) % 800) + " " +
                std::to_string((f * 13 + 5) % 600) + "\n";
    }
    return text;
}

// A jump in a watched session shows the very picture the frame drew when played straight
// through, and leaves the scene as that frame left it, in any order, at saved states, between
// them and at restarts; playing on from a jump gives the straight run's frames.
TEST_F(PlayerTime, AJumpShowsTheFrameAsPlayedStraightThrough) {
    openwindow();
    const int frames = 2000;
    PointerPath path = pathof(movingsession(frames, {700, 1300}));
    const std::vector<int> jumps = {1999, 0, 700, 256, 255, 1300, 1, 257, 699, 1299, 1000, 1998};
    // Straight through, whole frames: each jump's picture and circles, and those 50 frames on
    // from the last jump.
    std::vector<std::vector<std::uint32_t>> pictures(frames);
    std::vector<Circles> after(frames, makecircles());
    Player straight(startscene());
    straight.readsession(path, startscene());
    straight.play(
        frames, [](Player&) { return Turn::frame; },
        [&](const Player& p) {
            int f = p.frame() - 1;
            if (std::find(jumps.begin(), jumps.end(), f) != jumps.end() || f >= 1998 - 1) {
                pictures[static_cast<std::size_t>(f)] = picturepixels(headless_picture());
                after[static_cast<std::size_t>(f)] = p.circles();
            }
        });

    reset();
    openwindow();
    Player watched(startscene());
    watched.keeppast();
    watched.readsession(path, startscene());
    // Watched once through for its motion, as a replay's player would have played it.
    watched.play(
        frames, [](Player&) { return Turn::motion; }, [](const Player&) {});
    EXPECT_EQ(watched.earliest(), 0);
    EXPECT_EQ(watched.latest(), frames - 1);
    for (int f : jumps) {
        SCOPED_TRACE("jump to frame " + std::to_string(f));
        ASSERT_TRUE(watched.seek(f));
        EXPECT_EQ(watched.frame(), f + 1);
        EXPECT_TRUE(samecircles(watched.circles(), after[static_cast<std::size_t>(f)]));
        EXPECT_TRUE(picturepixels(headless_picture()) == pictures[static_cast<std::size_t>(f)])
            << "the picture is not the frame's";
    }
    watched.play(
        1, [](Player&) { return Turn::frame; }, [](const Player&) {});
    EXPECT_TRUE(samecircles(watched.circles(), after[1999])) << "played on from frame 1998";
    EXPECT_TRUE(picturepixels(headless_picture()) == pictures[1999]);
    EXPECT_FALSE(watched.seek(-1));
    EXPECT_FALSE(watched.seek(frames));
    Player unkept(startscene());
    unkept.readsession(path, startscene());
    unkept.play(
        10, [](Player&) { return Turn::motion; }, [](const Player&) {});
    EXPECT_FALSE(unkept.seek(5)) << "a player that keeps no past went back";
}

// Live, going back and then on plays on from the frame shown under the live pointer, and the
// session's record says so: read back (BACK lines and all), it replays to the same frames as a
// session that never went back.
TEST_F(PlayerTime, LiveGoesBackAndPlaysOnFromTheFrameShown) {
    openwindow();
    auto first = [](int f) { return Pointer{(f * 7) % 800, (f * 13) % 600}; };
    auto then = [](int f) { return Pointer{799 - (f * 11) % 800, (f * 3) % 600}; };
    // The kit counts frames for the whole process: the live player counts as it does, and the
    // record is shifted to start at 0.
    const int base = kit::framesended();
    // One placement for every player here, as rand gives another at each call.
    const Circles placed = startscene();
    SceneState start = startstate(placed);
    start.frame = base;
    sessionlog::start();
    Player live(start);
    live.keeppast();
    auto under = [&](auto script) {
        return [&live, script, base](Player&) {
            Pointer at = script(live.frame() - base);
            kit::setpointer(at.x, at.y);
            return Turn::frame;
        };
    };
    auto nothing = [](const Player&) {};
    live.play(300, under(first), nothing);
    ASSERT_TRUE(live.seek(base + 250));
    ASSERT_TRUE(live.seek(base + 249));
    EXPECT_EQ(live.latest(), base + 249) << "the frames after the one shown are still kept";
    EXPECT_FALSE(live.seek(base + 280));
    live.play(100, under(then), nothing);
    const Circles played = live.circles();
    const std::vector<std::uint32_t> picture = picturepixels(headless_picture());
    std::vector<FrameReads> taken;
    int ended = sessionlog::take(taken);
    sessionlog::stop();
    EXPECT_EQ(ended, base + 350);
    std::string text;
    PointerFileText lines;
    for (FrameReads& r : taken) r.frame -= base;
    lines.add(taken, ended - base, text);
    EXPECT_NE(text.find("BACK 250\n"), std::string::npos) << text.substr(0, 200);
    EXPECT_NE(text.find("BACK 249\n"), std::string::npos);

    // The same frames with no going back.
    reset();
    openwindow();
    Player once(placed);
    int f = 0;
    once.play(
        350,
        [&](Player&) {
            Pointer at = f < 250 ? first(f) : then(f);
            kit::setpointer(at.x, at.y);
            ++f;
            return Turn::frame;
        },
        nothing);
    EXPECT_TRUE(samecircles(once.circles(), played));

    // The record, replayed.
    reset();
    openwindow();
    PointerPath path;
    std::string error;
    ASSERT_TRUE(readpointertext(text, 0, path, error)) << error;
    EXPECT_EQ(path.lastframe, 349);
    Player replay(placed);
    replay.readsession(path, placed);
    replay.play(
        path.lastframe + 1, [](Player&) { return Turn::frame; }, nothing);
    EXPECT_TRUE(samecircles(replay.circles(), played))
        << "the record does not replay the session:\n"
        << text;
    EXPECT_TRUE(picturepixels(headless_picture()) == picture);
}

// A faster pace's frames, run for their motion alone, are recorded as the delays' are, so a
// live session played at any mix of whole and motion frames replays to the same frames.
TEST_F(PlayerTime, FramesRunForTheirMotionAloneAreRecorded) {
    openwindow();
    const int base = kit::framesended();
    // One placement for every player here, as rand gives another at each call.
    const Circles placed = startscene();
    SceneState start = startstate(placed);
    start.frame = base;
    sessionlog::start();
    Player live(start);
    int f = 0;
    live.play(
        400,
        [&f](Player&) {
            kit::setpointer((f * 17) % 800, (f * 5) % 600);
            ++f;
            // Whole for the first 100, then one in two, then one in four.
            int shown = f <= 100 ? 1 : f <= 250 ? 2 : 4;
            return f % shown == 0 ? Turn::frame : Turn::motion;
        },
        [](const Player&) {});
    const Circles played = live.circles();
    std::vector<FrameReads> taken;
    int ended = sessionlog::take(taken);
    sessionlog::stop();
    EXPECT_EQ(ended, base + 400) << "frames run for their motion went uncounted";
    std::string text;
    PointerFileText lines;
    for (FrameReads& r : taken) r.frame -= base;
    lines.add(taken, ended - base, text);

    reset();
    openwindow();
    PointerPath path;
    std::string error;
    ASSERT_TRUE(readpointertext(text, 0, path, error)) << error << "\n" << text.substr(0, 300);
    Player replay(placed);
    replay.readsession(path, placed);
    replay.play(
        path.lastframe + 1, [](Player&) { return Turn::frame; }, [](const Player&) {});
    EXPECT_EQ(replay.frame(), 400);
    EXPECT_TRUE(samecircles(replay.circles(), played));
}

// A pace is frames due a second: a clock the test owns, ticking as a page's animation frames do,
// plays a session at a quarter, at the toy's own pace and at four times, each to its own count of
// frames for the time gone by, and the same frames whatever the pace.
TEST_F(PlayerTime, APaceIsFramesDueASecond) {
    PointerPath path = pathof(movingsession(600, {300}));
    struct Case {
        const char* name;
        int persecond;
        int shownat524ms;  // 13.1, 52.4 and 209.6 frames due, each whole one shown
    };
    const Case cases[] = {
        {"a quarter", 25, 13}, {"the toy's own", 100, 52}, {"four times", 400, 209}};
    Circles want = makecircles();
    {
        openwindow();
        Player once(startscene());
        once.readsession(path, startscene());
        once.play(
            400, [](Player&) { return Turn::motion; }, [](const Player&) {});
        want = once.circles();
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reset();
        openwindow();
        Player player(startscene());
        player.readsession(path, startscene());
        const int ticks[] = {16, 17, 0, 16, 16, 33, 16, 17};
        long long clock = 0;
        int shown = 0;
        for (int i = 0; shown < 400; ++i) {
            clock += ticks[i % 8];
            int due =
                static_cast<int>(std::min<long long>(clock * c.persecond / 1000, 400)) - shown;
            shown += player.play(
                due, [](Player&) { return Turn::motion; }, [](const Player&) {});
            // Four rounds of ticks: 524 ms.
            if (clock == 524) {
                EXPECT_EQ(shown, c.shownat524ms);
            }
        }
        EXPECT_EQ(player.frame(), 400);
        EXPECT_TRUE(samecircles(player.circles(), want));
    }
}

}  // namespace
