// The player's keys as the frame loop takes them between frames, fed to the headless kit's queue
// as a window's back end would feed them.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/controls.h"
#include "kit/closing.h"
#include "kit/graphics.h"
#include "kit/keys.h"

namespace {

using Next = Controls::Next;

struct Press {
    bool special;
    int code;
};

void press(const std::vector<Press>& keys) {
    for (Press p : keys) p.special ? kit::pressspecial(p.code) : kit::presskey(p.code);
}

// After each call of between: what it asked for and whether the toy was then paused.
struct Call {
    Next next;
    bool paused;
};

struct ControlsCase {
    const char* name;
    std::vector<Press> keys;  // pressed before the first call
    std::vector<Call> calls;
};

TEST(ControlsTest, TakeTheKeysBetweenFrames) {
    const Press r{false, 'r'}, bigr{false, 'R'}, space{false, ' '}, dot{false, '.'},
        right{true, keyright}, left{true, keyleft}, comma{false, ','}, home{true, keyhome},
        end{true, keyend}, pageup{true, keypageup}, pagedown{true, keypagedown}, minus{false, '-'},
        plus{false, '+'}, equals{false, '='};
    const ControlsCase cases[] = {
        {"no key: the next frame", {}, {{Next::frame, false}}},
        {"r starts over", {r}, {{Next::restart, false}, {Next::frame, false}}},
        {"R starts over", {bigr}, {{Next::restart, false}}},
        {"two restarts before a frame are one",
         {r, bigr},
         {{Next::restart, false}, {Next::frame, false}}},
        {"other keys do nothing",
         {{false, 'x'}, {false, keyenter}, {true, keyup}, {true, keyleft}, {false, 'q'}},
         {{Next::frame, false}}},
        {"steps while running do nothing", {dot, right}, {{Next::frame, false}}},
        {"Space pauses, a step runs one frame, Space goes on",
         {space, dot, right, dot, space},
         {{Next::frame, true}, {Next::frame, true}, {Next::frame, true}, {Next::frame, false}}},
        {"R while paused starts over at once and stays paused",
         {space, r, space},
         {{Next::restart, true}, {Next::frame, false}}},
        {"a restart before a pause comes with the first step",
         {r, space, dot, space},
         {{Next::restart, true}, {Next::frame, false}}},
        {"pause and go on at once", {space, space}, {{Next::frame, false}}},
        {"back while running does nothing", {left, comma}, {{Next::frame, false}}},
        {"back while paused, once a key",
         {space, left, comma, dot},
         {{Next::back, true}, {Next::back, true}, {Next::frame, true}}},
        {"the timeline's keys while running",
         {home, end, pageup, pagedown},
         {{Next::first, false},
          {Next::last, false},
          {Next::earlier, false},
          {Next::later, false},
          {Next::frame, false}}},
        {"the timeline's keys while paused",
         {space, pageup, home},
         {{Next::earlier, true}, {Next::first, true}}},
        {"a restart, then a move in time in the next call",
         {r, home},
         {{Next::restart, false}, {Next::first, false}, {Next::frame, false}}},
        {"the pace's keys ask for no frame of their own",
         {minus, plus, equals, space, minus, dot},
         {{Next::frame, true}}},
    };
    for (const ControlsCase& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(kbhit(), 0) << "a key waited before the case";
        press(c.keys);
        Controls controls;
        for (std::size_t i = 0; i < c.calls.size(); ++i) {
            SCOPED_TRACE("call " + std::to_string(i + 1));
            EXPECT_EQ(controls.between(), c.calls[i].next);
            EXPECT_EQ(controls.paused(), c.calls[i].paused);
        }
        EXPECT_EQ(kbhit(), 0) << "keys left untaken";
    }
}

// Each key decoded: what it asks for, and whether it leaves the player paused, from running.
TEST(ControlsTest, EachKeyAsksForOneThing) {
    using Ask = Controls::Ask;
    struct Case {
        const char* name;
        Press key;
        Ask ask;
        bool paused;
    };
    const Case cases[] = {
        {"r", {false, 'r'}, Ask::restart, false},
        {"R", {false, 'R'}, Ask::restart, false},
        {"Space", {false, keyspace}, Ask::pause, true},
        {".", {false, '.'}, Ask::step, false},
        {"right arrow", {true, keyright}, Ask::step, false},
        {"Esc", {false, keyescape}, Ask::close, false},
        {"x", {false, 'x'}, Ask::nothing, false},
        {"Enter", {false, keyenter}, Ask::nothing, false},
        {"left arrow", {true, keyleft}, Ask::back, false},
        {",", {false, ','}, Ask::back, false},
        {"-", {false, '-'}, Ask::slower, false},
        {"+", {false, '+'}, Ask::faster, false},
        {"=", {false, '='}, Ask::faster, false},
        {"Home", {true, keyhome}, Ask::first, false},
        {"End", {true, keyend}, Ask::last, false},
        {"Page Up", {true, keypageup}, Ask::earlier, false},
        {"Page Down", {true, keypagedown}, Ask::later, false},
        {"up arrow", {true, keyup}, Ask::nothing, false},
        // 71 is 'G', 75 'K', 73 'I' as ordinary keys: none of Home, the left arrow, Page Up.
        {"G", {false, keyhome}, Ask::nothing, false},
        {"K", {false, keyleft}, Ask::nothing, false},
        {"I", {false, keypageup}, Ask::nothing, false},
        {"special 44", {true, ','}, Ask::nothing, false},
        {"special 45", {true, '-'}, Ask::nothing, false},
        // A special key's code is not the ordinary key of the same number: 77 is 'M', 32 no Space.
        {"M", {false, keyright}, Ask::nothing, false},
        {"special 32", {true, keyspace}, Ask::nothing, false},
        {"special 27", {true, keyescape}, Ask::nothing, false},
        {"special 46", {true, '.'}, Ask::nothing, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        press({c.key});
        Controls controls;
        EXPECT_EQ(controls.take(), c.ask);
        EXPECT_EQ(controls.paused(), c.paused);
        EXPECT_EQ(kbhit(), 0) << "a special key's second code was left";
    }
}

// A replay's end holds the last frame: only R (played, not paused) or Esc end the wait.
TEST(ControlsTest, TheEndWaitsForRestart) {
    press({{false, ' '}, {false, 'x'}, {true, keyright}, {false, '.'}, {false, 'R'}});
    Controls controls;
    EXPECT_EQ(controls.between(), Next::frame);
    EXPECT_TRUE(controls.paused());
    EXPECT_EQ(controls.atend(), Next::restart);
    EXPECT_FALSE(controls.paused());
    EXPECT_EQ(kbhit(), 0);
}

// The pace's keys: '-' halves it and '+' or '=' doubles it, from a quarter to four times the
// toy's own 100 frames a second, staying put at either end; the window shows one frame a pause
// and waits the rest of a slower pace between frames.
TEST(ControlsTest, ThePaceGoesByHalvesAndDoubles) {
    struct Case {
        const char* name;
        std::vector<Press> keys;
        int persecond, framesperpause, extrawait;
    };
    const Press minus{false, '-'}, plus{false, '+'}, equals{false, '='};
    const Case cases[] = {
        {"the toy's own", {}, 100, 1, 0},
        {"half", {minus}, 50, 1, 10},
        {"a quarter", {minus, minus}, 25, 1, 30},
        {"no slower than a quarter", {minus, minus, minus, minus}, 25, 1, 30},
        {"twice", {plus}, 200, 2, 0},
        {"= as +", {equals}, 200, 2, 0},
        {"four times", {plus, equals}, 400, 4, 0},
        {"no faster than four times", {plus, plus, plus, plus}, 400, 4, 0},
        {"a quarter, then twice", {minus, minus, plus, plus, plus}, 200, 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        press(c.keys);
        Controls controls;
        EXPECT_EQ(controls.between(), Next::frame);
        EXPECT_EQ(controls.pace().persecond(), c.persecond);
        EXPECT_EQ(controls.pace().framesperpause(), c.framesperpause);
        EXPECT_EQ(controls.pace().extrawait(), c.extrawait);
        EXPECT_EQ(kbhit(), 0);
    }
}

// At a replay's end the keys that move back leave it; End, Page Down and a step stay there.
TEST(ControlsTest, TheEndLetsTheTimelineGoBack) {
    press({{true, keyend}, {true, keypagedown}, {true, keyright}, {true, keypageup}});
    Controls controls;
    EXPECT_EQ(controls.atend(), Next::earlier);
    press({{true, keyleft}});
    EXPECT_EQ(controls.atend(), Next::back);
    press({{true, keyhome}});
    EXPECT_EQ(controls.atend(), Next::first);
    EXPECT_EQ(kbhit(), 0);
}

// Esc closes as the window's close button does: the program's close hook, then status 0,
// running or paused.
TEST(ControlsTest, EscClosesAsTheCloseButtonDoes) {
    struct Case {
        const char* name;
        std::vector<Press> keys;
        bool atend;
    };
    const Case cases[] = {{"running", {{false, keyescape}}, false},
                          {"paused", {{false, ' '}, {false, keyescape}}, false},
                          {"at a replay's end", {{false, keyescape}}, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EXIT(
            {
                kit::atclose([] { std::fputs("the hook ran\n", stderr); });
                press(c.keys);
                Controls controls;
                c.atend ? controls.atend() : controls.between();
                std::fputs("not closed\n", stderr);
                std::exit(3);
            },
            testing::ExitedWithCode(0), "^the hook ran\n$");
    }
}

}  // namespace
