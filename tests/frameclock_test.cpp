// The clock that says how many frames are due at each of a screen's frames, driven by made-up
// times: the screen's rates, jitter, a stall and a hidden tab, each with its frames worked out by
// hand, and a minute at each rate adding up to 100 frames a second.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "app/frameclock.h"

namespace {

// An arbitrary start, as a page's clock reads some while after its navigation.
constexpr double start = 5234.5;

struct Case {
    const char* name;
    // Milliseconds from one screen frame to the next, after the first.
    std::vector<double> intervals;
    // The frames due at each screen frame, the first included.
    std::vector<int> due;
};

// A frame is due every 10 ms from the first screen frame, which has one at once. Times as
// Chromium gives them to a page, to a tenth of a millisecond.
const Case cases[] = {
    // At 16.7, 33.3, 50.0, 66.7, 83.3 and 100.0 ms: frames 1, 2-3, 4-5, 6, 7-8, 9-10.
    {"60 Hz", {16.7, 16.6, 16.7, 16.7, 16.6, 16.7}, {1, 1, 2, 2, 1, 2, 2}},
    // At 8.3, 16.7, 25.0, 33.4, 41.7 and 50.0 ms: none, then one at each.
    {"120 Hz", {8.3, 8.4, 8.3, 8.4, 8.3, 8.3}, {1, 0, 1, 1, 1, 1, 1}},
    // At 6.9, 13.9, 20.8, 27.7, 34.7, 41.6 and 48.6 ms: frames 1, 2, 3, 4, each once.
    {"144 Hz", {6.9, 7.0, 6.9, 6.9, 7.0, 6.9, 7.0}, {1, 0, 1, 1, 0, 1, 1, 0}},
    // At 16.7, 36.8, 50.0, 66.7, 91.7 and 100.0 ms: a late screen frame runs the frames it
    // missed, an early one the fewer that are due.
    {"60 Hz with jitter", {16.7, 20.1, 13.2, 16.7, 25.0, 8.3}, {1, 1, 2, 2, 1, 3, 1}},
    // At 16.7 ms frame 1; at 316.7 ms frames 2 to 31 are due, of which 2 to 6 run and the
    // other 25 frames' time is dropped; from there on frame 7 is due at 320 ms, so 333.4 has
    // 7-8 and 350.0 9-10.
    {"a 300 ms stall", {16.7, 300.0, 16.7, 16.6}, {1, 1, 5, 2, 2}},
    // Ten seconds with no screen frame: the toy goes on from where it was, one frame at once
    // and the next 10 ms later, so 10033.4 has one and 10050.0 two.
    {"a 10 s hidden tab", {16.7, 10000.0, 16.7, 16.6}, {1, 1, 1, 1, 2}},
    // Two screen frames at one moment: the second has nothing due.
    {"the same moment twice", {16.7, 0.0, 16.6}, {1, 1, 0, 2}},
    // A clock that went back has nothing due, and the next look counts from the last.
    {"a clock that goes back", {16.7, -5.0, 10.0}, {1, 1, 0, 1}},
};

TEST(FrameClockTest, FramesDueAtEachScreenFrame) {
    for (const Case& c : cases) {
        FrameClock clock;
        double now = start;
        std::vector<int> due{clock.due(now)};
        for (double interval : c.intervals) {
            now += interval;
            due.push_back(clock.due(now));
        }
        EXPECT_EQ(due, c.due) << c.name;
    }
}

TEST(FrameClockTest, ATimeThatIsNoNumberHasNothingDue) {
    for (double odd :
         {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
          -std::numeric_limits<double>::infinity()}) {
        FrameClock clock;
        EXPECT_EQ(clock.due(odd), 0) << odd << " first";
        EXPECT_EQ(clock.due(start), 1) << odd << " then a time";
        EXPECT_EQ(clock.due(odd), 0) << odd << " after a time";
        EXPECT_EQ(clock.due(start + 20), 2) << odd << " then a time again";
    }
}

// A minute of screen frames at each rate, with the times a page gets (to a tenth of a
// millisecond) and, for one, a jitter of up to 2 ms either way: frames 0 to 6000 are due by the
// last, 100 a second, and none comes in a burst: a screen frame runs no more frames than its
// interval holds, rounded up.
struct Rate {
    const char* name;
    double hertz;
    double jitter;
    int most;
};

const Rate rates[] = {
    {"30 Hz", 30, 0, 4},   {"60 Hz", 60, 0, 2},   {"75 Hz", 75, 0, 2},
    {"120 Hz", 120, 0, 1}, {"144 Hz", 144, 0, 1}, {"60 Hz, 2 ms jitter", 60, 2, 2},
};

TEST(FrameClockTest, AMinuteAtAnyRateIs100FramesASecondWithNoBurst) {
    for (const Rate& r : rates) {
        FrameClock clock;
        int looks = static_cast<int>(r.hertz) * 60;
        long long total = 0;
        int most = 0;
        // A fixed sequence of jitters, so every run is the same.
        unsigned seed = 12345;
        for (int i = 0; i <= looks; ++i) {
            double jitter = 0;
            if (i > 0 && i < looks) {
                seed = seed * 1103515245u + 12345u;
                jitter = r.jitter * ((seed >> 16) % 2001 / 1000.0 - 1);
            }
            double now = start + std::round((i * 1000.0 / r.hertz + jitter) * 10) / 10;
            int due = clock.due(now);
            total += due;
            if (i > 0) most = std::max(most, due);
        }
        EXPECT_EQ(total, 6001) << r.name;
        EXPECT_LE(most, r.most) << r.name;
        EXPECT_GE(most, 1) << r.name;
    }
}

}  // namespace

// At a pace, the frames due come that many a second; a change of pace counts from the look it
// comes at, its first frame a frame of the new pace later.
struct PacedCase {
    const char* name;
    // The pace at each look, and the milliseconds from one look to the next after the first.
    std::vector<int> paces;
    std::vector<double> intervals;
    std::vector<int> due;
};

const PacedCase paced[] = {
    // 40 ms a frame: frames at 0, 40, 80 ms; looks at 0, 16.7, ..., 100.0.
    {"a quarter at 60 Hz",
     {25, 25, 25, 25, 25, 25, 25},
     {16.7, 16.6, 16.7, 16.7, 16.6, 16.7},
     {1, 0, 0, 1, 0, 1, 0}},
    // 5 ms a frame: at 16.7 ms frames 1-3, at 33.3 4-6, at 50.0 7-10.
    {"twice at 60 Hz", {200, 200, 200, 200}, {16.7, 16.6, 16.7}, {1, 3, 3, 4}},
    // At 20 ms the quarter pace comes: its first frame is due at 60 ms, the next at 100 ms.
    {"slowed at 20 ms", {100, 100, 25, 25, 25, 25}, {10, 10, 30, 10, 40}, {1, 1, 0, 0, 1, 1}},
    // A 300 ms stall at four times the pace catches up 20 frames, four times as many.
    {"a stall at four times", {400, 400, 400}, {2.5, 300}, {1, 1, 20}},
};

TEST(FrameClockTest, FramesDueAtAPace) {
    for (const PacedCase& c : paced) {
        FrameClock clock;
        double now = start;
        std::vector<int> due{clock.due(now, c.paces[0])};
        for (std::size_t i = 0; i < c.intervals.size(); ++i) {
            now += c.intervals[i];
            due.push_back(clock.due(now, c.paces[i + 1]));
        }
        EXPECT_EQ(due, c.due) << c.name;
    }
}

// The still picture's rule: looks at made-up times, each row `looks` of them `every` ms apart,
// the frames they have due together and when each asks to look next (0: the next screen frame;
// 100: from the timer). The page's own part, a timer that stops while the tab is hidden and a
// look at the next screen frame once anything is heard, is in the times.
struct Look {
    double every;
    int looks;
    bool changed;
    bool heard;
    int due;
    int next;
};

struct StillCase {
    const char* name;
    std::vector<Look> looks;
};

// A first look that shows the first picture, then 60 Hz screen frames that change nothing: at
// 16.7 ms each, until 985.3 ms, frames 1 to 98 come; at 1002.0 ms the picture has stood still
// a second, frames 99 and 100 come and the clock asks for the timer.
const std::vector<Look> settling = {
    {0, 1, true, false, 1, 0},
    {16.7, 59, false, false, 98, 0},
    {16.7, 1, false, false, 2, 100},
};

std::vector<Look> settled(std::vector<Look> then) {
    std::vector<Look> all = settling;
    all.insert(all.end(), then.begin(), then.end());
    return all;
}

const StillCase stills[] = {
    // At 1102, 1202 and 1302 ms: ten frames each, all of every tick's.
    {"a still picture ticks", settled({{100, 3, false, false, 30, 100}})},
    // The tick at 1102 ms changes the picture: the screen's frames come back, and at 1118.7 ms
    // frame 111 is due.
    {"a change brings the screen frames back",
     settled({{100, 1, true, false, 10, 0}, {16.7, 1, false, false, 1, 0}})},
    // The pointer comes 37 ms after the last tick: at 1039.0 ms frames 101 to 103 are due, at
    // 1055.7 ms 104 and 105, and the clock stays on the screen's frames.
    {"the page heard something",
     settled({{37, 1, false, true, 3, 0}, {16.7, 1, false, false, 2, 0}})},
    // The tab hidden for 10 s stops the timer; its return is heard at the next screen frame, at
    // 11002 ms: one frame, as from a first look, then 11018.7 ms has one and 11035.3 ms two.
    {"a hidden tab comes back with no burst", settled({{10000, 1, false, true, 1, 0},
                                                       {16.7, 1, false, false, 1, 0},
                                                       {16.6, 1, false, false, 2, 0}})},
    // A tick 400 ms late on a busy machine: of the 40 frames due it runs the tick's 10 and
    // catches up 5, and the rest of its time is dropped; the next tick has its 10.
    {"a late tick is a stall",
     settled({{400, 1, false, false, 15, 100}, {100, 1, false, false, 10, 100}})},
    // A picture that changes at every screen frame never leaves them: frames 1 to 101 by
    // 1002.0 ms.
    {"a moving picture keeps the screen frames",
     {{0, 1, true, false, 1, 0}, {16.7, 60, true, false, 100, 0}}},
    // Nothing changes and nothing is heard, but the first look showed the first picture: the
    // timer only a second after it.
    {"the first look counts as a change",
     {{0, 1, false, false, 1, 0},
      {16.7, 59, false, false, 98, 0},
      {16.7, 1, false, false, 2, 100}}},
};

TEST(FrameClockTest, AStillPictureLooksFromATimer) {
    for (const StillCase& c : stills) {
        FrameClock clock;
        double now = start;
        for (std::size_t row = 0; row < c.looks.size(); ++row) {
            const Look& l = c.looks[row];
            int due = 0;
            for (int i = 0; i < l.looks; ++i) {
                now += l.every;
                due += clock.due(now);
                int next = clock.next(now, l.changed, l.heard);
                EXPECT_EQ(next, l.next) << c.name << ", row " << row << ", look " << i;
            }
            EXPECT_EQ(due, l.due) << c.name << ", row " << row;
        }
    }
}

// A minute of a page whose picture stands still but for a moment every 7 s that something is
// heard (at 333 ms past, its look at the screen frame 5 ms after): the looks come at the screen's
// 60 Hz or from the timer as the clock asks, and frames 0 to 6000 are due by the minute's end,
// none of them in a burst: no look runs more frames than its interval holds, rounded up.
TEST(FrameClockTest, AMinuteOfStillAndStirredIs100FramesASecond) {
    FrameClock clock;
    double now = start, end = start + 60000;
    long long total = clock.due(now);
    int next = clock.next(now, true, false), ticks = 0;
    double stir = start + 333;
    while (now < end) {
        double then = now;
        bool heard = false;
        if (next == 0) {
            now = std::min(end, std::round((now + 1000.0 / 60) * 10) / 10);
        } else if (now + next > stir) {
            now = stir + 5;
            heard = true;
        } else {
            now += next;
            ++ticks;
        }
        if (now > stir) stir += 7000;
        now = std::min(now, end);
        int due = clock.due(now);
        total += due;
        EXPECT_LE(due, std::ceil((now - then) / FrameClock::frame - 1e-9)) << "at " << now - start;
        next = clock.next(now, false, heard);
    }
    EXPECT_EQ(total, 6001);
    // Most of the minute runs from the timer.
    EXPECT_GT(ticks, 400);
}
