#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "app/scene.h"
#include "kit/backend.h"
#include "kit/closing.h"
#include "kit/graphics.h"
#include "kit/keys.h"
#include "kit/picture.h"
#include "kit/pointer.h"
#include "kit/readlog.h"
#include "kit/waiting.h"
#include "kit/windowevents.h"
#include "tests/fake_backend.h"
#include "tests/picturepixels.h"
#include "tests/poll.h"

// The kit's own rules, once for every back end, on a fake back end that keeps what the window
// would show. The kit holds one window per process, so each test that opens one runs in a
// process of its own (CTest runs every test alone); run directly, the later ones skip.
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// The kit's rule: after 100 ms without a delay the window shows the picture as it is drawn.
constexpr int stalems = 100;

bool windowopened = false;

#define NEEDS_WINDOW_THREAD()                                                       \
    if (!fake::windowthread())                                                      \
    GTEST_SKIP() << "with no window thread, only delay shows anything and nothing " \
                    "takes a close request"

#define OPEN_WINDOW_OR_SKIP(...)                                                    \
    if (windowopened) GTEST_SKIP() << "this process already opened its one window"; \
    windowopened = true;                                                            \
    ASSERT_EQ(initwindow(__VA_ARGS__), 0)

Picture picture(void (*draw)(Picture&)) {
    Picture f(800, 600);
    draw(f);
    return f;
}

bool shows(const Picture& want) {
    return fake::screen() == picturepixels(want);
}

void firstframe(Picture& f) {
    f.line(10, 10, 790, 590);
    f.circle(400, 300, 50);
}
void halfsecond(Picture& f) {
    f.circle(100, 100, 30);
}
void secondframe(Picture& f) {
    f.circle(100, 100, 30);
    f.line(0, 599, 799, 0);
}

// The window shows only the tiles the picture reports changed, so every pixel that changed must
// lie in a listed tile, whatever mix of drawing and clearing came between two looks; and the
// pixels written out from the masks must agree with the picture pixel by pixel, at cut tiles too.
TEST(ChangedTilesTest, CoverEveryChangedPixel) {
    struct Case {
        const char* name;
        int width, height;
        int clears;  // one clear in this many steps
        int early;   // circles drawn before the first look
    };
    const Case cases[] = {{"the toy's size, frames cleared often", 800, 600, 3, 0},
                          {"edges that cut tiles, rarely cleared", 803, 597, 40, 0},
                          {"long runs of drawing between clears", 64, 48, 200, 0},
                          {"tracking begins on a picture already drawn on", 64, 48, 10, 30}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::mt19937 rng(7);
        auto coord = [&](int limit) {
            return std::uniform_int_distribution<int>(-limit / 4, limit + limit / 4)(rng);
        };
        Picture f(c.width, c.height);
        f.line(0, 0, c.width - 1, c.height - 1);  // drawn before the first look
        for (int k = 0; k < c.early; ++k) f.circle(c.width / 2, c.height / 2, k);
        std::vector<std::uint32_t> before = picturepixels(f);
        std::vector<int> tiles;
        for (int look = 0; look < 300; ++look) {
            int steps = std::uniform_int_distribution<int>(0, 6)(rng);
            for (int s = 0; s < steps; ++s) {
                int what = std::uniform_int_distribution<int>(0, c.clears)(rng);
                if (what == 0)
                    f.clear();
                else if (what % 2)
                    f.line(coord(c.width), coord(c.height), coord(c.width), coord(c.height));
                else
                    f.circle(coord(c.width), coord(c.height),
                             std::uniform_int_distribution<int>(0, c.width / 3)(rng));
            }
            f.takechanges(tiles);
            std::vector<unsigned char> marked(std::size_t(f.tilecols()) * f.tilerows(), 0);
            for (int t : tiles) {
                ASSERT_TRUE(t >= 0 && std::size_t(t) < marked.size())
                    << "look " << look << ": tile " << t;
                ASSERT_FALSE(marked[std::size_t(t)])
                    << "look " << look << ": tile " << t << " listed twice";
                marked[std::size_t(t)] = 1;
            }
            // Plain comparisons, with an assertion only on the first mismatch: this loop visits
            // every pixel of every look.
            const std::vector<std::uint32_t> pixels = picturepixels(f);
            for (int y = 0; y < c.height; ++y)
                for (int x = 0; x < c.width; ++x) {
                    std::size_t i = std::size_t(y) * c.width + x;
                    std::size_t tile =
                        std::size_t(y / Picture::tile) * f.tilecols() + x / Picture::tile;
                    if (pixels[i] != f.at(x, y))
                        FAIL() << "look " << look << ": pixel (" << x << ", " << y
                               << ") written out otherwise than the picture holds it";
                    if (before[i] == pixels[i]) continue;
                    if (!marked[tile])
                        FAIL() << "look " << look << ": pixel (" << x << ", " << y
                               << ") changed in an unmarked tile";
                    before[i] = pixels[i];
                }
        }
    }
}

TEST(KitRulesTest, RefusesBadSizesAndASecondWindow) {
    struct Case {
        const char* name;
        int width, height;
    };
    const Case bad[] = {{"zero width", 0, 600},
                        {"zero height", 800, 0},
                        {"negative width", -1, 600},
                        {"negative height", 800, -600},
                        {"both zero", 0, 0}};
    for (const Case& c : bad) {
        SCOPED_TRACE(c.name);
        testing::internal::CaptureStderr();
        EXPECT_EQ(initwindow(c.width, c.height), -1);
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  "Error: the window needs a positive width and height\n");
    }
    EXPECT_EQ(fake::opened(), "") << "a bad size reached the back end";

    OPEN_WINDOW_OR_SKIP(800, 600, "first", 5, 7);
    EXPECT_EQ(fake::opened(), "first 5 7 800 600");
    testing::internal::CaptureStderr();
    EXPECT_EQ(initwindow(320, 200, "second"), -1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Error: a window is already open\n");
    EXPECT_EQ(fake::opened(), "first 5 7 800 600") << "the second call reached the back end";

    // The first window still works.
    line(10, 10, 790, 590);
    circle(400, 300, 50);
    delay(0);
    EXPECT_TRUE(eventually([] { return shows(picture(firstframe)); }, 5s));
}

TEST(KitRulesTest, FailedOpenReportsTheBackEndsReason) {
    if (windowopened) GTEST_SKIP() << "this process already opened its one window";
    fake::failopen("X display :9 could not be opened");
    testing::internal::CaptureStderr();
    EXPECT_EQ(initwindow(800, 600), -1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Error: X display :9 could not be opened\n");
    fake::failopen("");
    // Drawing with no window is reported and ends the program with status 1.
    EXPECT_EXIT(line(0, 0, 1, 1), testing::ExitedWithCode(1),
                "^Error: Drawing operation was attempted when there was no current window.\n$");
}

// Between two delays the window keeps showing the first frame exactly, however the program
// redraws meanwhile; the next delay shows the second frame, copying only what changed.
TEST(KitRulesTest, ShowsWholeFramesOnly) {
    OPEN_WINDOW_OR_SKIP(800, 600);
    EXPECT_TRUE(shows(Picture(800, 600))) << "not black when initwindow returned";
    line(10, 10, 790, 590);
    circle(400, 300, 50);
    delay(0);
    ASSERT_TRUE(eventually([] { return shows(picture(firstframe)); }, 5s));

    // A delay with nothing new publishes nothing, but starts the 100 ms afresh.
    delay(0);
    auto drawn = Clock::now();
    cleardevice();
    circle(100, 100, 30);
    while (Clock::now() - drawn < std::chrono::milliseconds(stalems / 2)) {
        ASSERT_TRUE(shows(picture(firstframe))) << "a half-drawn frame was shown";
        std::this_thread::sleep_for(2ms);
    }
    line(0, 599, 799, 0);
    delay(0);
    ASSERT_TRUE(eventually([] { return shows(picture(secondframe)); }, 5s));

    // Only the tiles touched by either frame were shown again, and they cover every change.
    long area = 0;
    for (const kit::Rect& r : fake::lastrects()) area += static_cast<long>(r.width) * r.height;
    EXPECT_LT(area, 800L * 600 / 4) << "shown again: " << area << " pixels";
}

// Redrawing what the window already shows shows nothing again, and moving one circle shows
// only the tiles where the old and the new outline differ.
TEST(KitRulesTest, ShowsOnlyTilesThatDiffer) {
    OPEN_WINDOW_OR_SKIP(800, 600);
    line(10, 10, 790, 590);
    circle(400, 300, 50);
    delay(0);
    ASSERT_TRUE(eventually([] { return shows(picture(firstframe)); }, 5s));
    // Waiting may have taken longer than the kit's 100 ms, after which drawing is shown live; a
    // delay with nothing new starts them afresh.
    delay(0);
    long before = fake::presents();
    cleardevice();
    line(10, 10, 790, 590);
    circle(400, 300, 50);
    delay(0);
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(fake::presents(), before) << "the same frame was shown again";

    // Fresh 100 ms again, so the moved frame is shown whole at its delay and not in part live.
    delay(0);
    cleardevice();
    line(10, 10, 790, 590);
    circle(401, 300, 50);
    delay(0);
    ASSERT_TRUE(eventually([&] { return fake::presents() > before; }, 5s));
    Picture moved(800, 600);
    moved.line(10, 10, 790, 590);
    moved.circle(401, 300, 50);
    EXPECT_TRUE(shows(moved));
    Picture old = picture(firstframe);
    std::vector<char> differs(100 * 75, 0);
    for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 800; ++x)
            if (old.at(x, y) != moved.at(x, y)) differs[std::size_t(y / 8 * 100 + x / 8)] = 1;
    long want = 0, got = 0;
    for (char d : differs) want += d * 64;
    for (const kit::Rect& r : fake::lastrects()) got += long(r.width) * r.height;
    EXPECT_EQ(got, want) << "pixels shown again, against the pixels of the tiles that differ";
}

// The rectangles shown are the runs of changed tiles along each row of tiles, a run stacked onto
// the one just above when both span the same columns, in the order of their top rows; a run may
// cross the 64 tiles a word of the kit's bookkeeping holds, and the last column and row of tiles
// are cut at the window's edges. Each case's tiles get a dot from a black frame, and the window
// then shows exactly those dots.
TEST(KitRulesTest, ShowsRunsOfChangedTilesAsRectangles) {
    // Without a window thread the first frame shown is the first a delay publishes.
    NEEDS_WINDOW_THREAD();
    // 803 x 603 pixels: 101 x 76 tiles, the last column and row three pixels wide.
    OPEN_WINDOW_OR_SKIP(803, 603);
    using Tiles = std::vector<std::pair<int, int>>;  // column, row
    struct Case {
        const char* name;
        Tiles tiles;
        std::vector<kit::Rect> rects;
    };
    Tiles lastrow;
    for (int c = 0; c < 101; ++c) lastrow.push_back({c, 75});
    const Case cases[] = {
        {"one tile in the corner", {{0, 0}}, {{0, 0, 8, 8}}},
        {"a run across the word at column 64",
         {{60, 5}, {61, 5}, {62, 5}, {63, 5}, {64, 5}, {65, 5}},
         {{480, 40, 48, 8}}},
        {"two neighbours either side of the word", {{63, 9}, {64, 9}}, {{504, 72, 16, 8}}},
        {"two runs in one row", {{3, 2}, {4, 2}, {6, 2}}, {{24, 16, 16, 8}, {48, 16, 8, 8}}},
        {"the cut last column", {{99, 7}, {100, 7}}, {{792, 56, 11, 8}}},
        {"one column in two rows, the lower drawn first", {{7, 4}, {7, 3}}, {{56, 24, 8, 16}}},
        {"two columns side by side over three rows",
         {{2, 30}, {5, 30}, {2, 31}, {5, 31}, {2, 32}, {5, 32}},
         {{16, 240, 8, 24}, {40, 240, 8, 24}}},
        {"a wider run ends the stack",
         {{10, 20}, {11, 20}, {10, 21}, {11, 21}, {10, 22}, {11, 22}, {12, 22}},
         {{80, 160, 16, 16}, {80, 176, 24, 8}}},
        {"a row between breaks the stack", {{3, 40}, {3, 42}}, {{24, 320, 8, 8}, {24, 336, 8, 8}}},
        {"the cut corner stacked", {{100, 74}, {100, 75}}, {{800, 592, 3, 11}}},
        {"the whole cut last row", lastrow, {{0, 600, 803, 3}}},
    };
    auto same = [](const std::vector<kit::Rect>& a, const std::vector<kit::Rect>& b) {
        if (a.size() != b.size()) return false;
        for (std::size_t i = 0; i < a.size(); ++i)
            if (a[i].x != b[i].x || a[i].y != b[i].y || a[i].width != b[i].width ||
                a[i].height != b[i].height)
                return false;
        return true;
    };
    auto text = [](const std::vector<kit::Rect>& rects) {
        std::string out;
        for (const kit::Rect& r : rects)
            out += "{" + std::to_string(r.x) + "," + std::to_string(r.y) + "," +
                   std::to_string(r.width) + "," + std::to_string(r.height) + "} ";
        return out;
    };
    // The window first shows its whole black picture.
    ASSERT_TRUE(eventually([] { return fake::presents() >= 1; }, 5s));
    for (const Case& c : cases) {
        // The checks of the case before may have taken longer than the kit's 100 ms, after
        // which a half-drawn picture is shown live; a delay with nothing new starts them afresh.
        delay(0);
        long before = fake::presents();
        cleardevice();
        // A dot in the tile's last column of pixels and its last row but one, which the cut
        // tiles have too.
        Picture want(803, 603);
        for (auto [column, row] : c.tiles) {
            int x = column * 8 + (column == 100 ? 2 : 7), y = row * 8 + (row == 75 ? 1 : 6);
            line(x, y, x, y);
            want.line(x, y, x, y);
        }
        delay(0);
        ASSERT_TRUE(eventually([&] { return fake::presents() > before; }, 5s)) << c.name;
        EXPECT_TRUE(same(fake::lastrects(), c.rects))
            << c.name << ": shown " << text(fake::lastrects()) << "instead of " << text(c.rects);
        EXPECT_TRUE(shows(want)) << c.name << ": the window does not show the dots";
        // Back to black, which shows the same tiles again.
        delay(0);
        before = fake::presents();
        cleardevice();
        delay(0);
        ASSERT_TRUE(eventually([&] { return fake::presents() > before; }, 5s)) << c.name;
        EXPECT_TRUE(same(fake::lastrects(), c.rects)) << c.name << ", cleared";
        EXPECT_TRUE(shows(Picture(803, 603))) << c.name << ": not black again";
    }
}

TEST(KitRulesTest, ShowsTheLivePictureWhenNoDelayComes) {
    NEEDS_WINDOW_THREAD();
    OPEN_WINDOW_OR_SKIP(800, 600);
    line(10, 10, 790, 590);
    circle(400, 300, 50);
    delay(0);
    ASSERT_TRUE(eventually([] { return shows(picture(firstframe)); }, 5s));
    // The kit's 100 ms start within this delay, which has nothing new to publish.
    auto lastdelay = Clock::now();
    delay(0);
    cleardevice();
    circle(100, 100, 30);
    ASSERT_TRUE(eventually([] { return shows(picture(halfsecond)); }, 5s))
        << "the live picture never reached the screen";
    EXPECT_GE(Clock::now() - lastdelay, std::chrono::milliseconds(stalems));
    // Long after, with the window thread asleep for lack of news, drawing still gets through.
    std::this_thread::sleep_for(std::chrono::milliseconds(3 * stalems));
    line(0, 599, 799, 0);
    EXPECT_TRUE(eventually([] { return shows(picture(secondframe)); }, 5s));
}

TEST(KitRulesTest, CloseRequestEndsWithStatusZeroWhenCloseflagIsSet) {
    NEEDS_WINDOW_THREAD();
    if (windowopened) GTEST_SKIP() << "this process already opened its one window";
    EXPECT_EXIT(
        {
            initwindow(width, height, windowtitle, 0, 0, false, true);
            fake::requestclose(10s);
            for (;;) std::this_thread::sleep_for(1s);
        },
        testing::ExitedWithCode(0), "^$");
}

TEST(KitRulesTest, CloseRequestIsIgnoredWhenCloseflagIsClear) {
    NEEDS_WINDOW_THREAD();
    OPEN_WINDOW_OR_SKIP(width, height, windowtitle, 0, 0, false, false);
    ASSERT_TRUE(fake::requestclose(10s)) << "the window thread never took the request";
    // Still running, and the window still shows frames.
    line(10, 10, 790, 590);
    circle(400, 300, 50);
    delay(0);
    EXPECT_TRUE(eventually([] { return shows(picture(firstframe)); }, 5s));
}

// With no window thread, the program's thread shows each frame within its delay, before delay
// returns, and nothing between two delays: drawing that no delay follows never shows.
TEST(KitRulesTest, OneThreadShowsEachFrameWithinItsDelay) {
    if (fake::windowthread()) GTEST_SKIP() << "for a back end with no window thread";
    OPEN_WINDOW_OR_SKIP(800, 600);
    EXPECT_EQ(fake::presents(), 0) << "shown before any delay";
    line(10, 10, 790, 590);
    circle(400, 300, 50);
    delay(0);
    EXPECT_TRUE(shows(picture(firstframe))) << "the frame was not shown when delay returned";
    long before = fake::presents();
    cleardevice();
    circle(100, 100, 30);
    std::this_thread::sleep_for(std::chrono::milliseconds(3 * stalems));
    EXPECT_EQ(fake::presents(), before) << "the live picture was shown with no delay";
    EXPECT_TRUE(shows(picture(firstframe)));
    line(0, 599, 799, 0);
    auto called = Clock::now();
    delay(30);
    EXPECT_GE(Clock::now() - called, 30ms) << "delay did not pause";
    EXPECT_TRUE(shows(picture(secondframe)));
}

// Two threads may notice a lost display at once; the user reads one line.
// A program that waits for the pointer's first coming (the page) shows the picture as drawn so
// far, with no delay, and goes on once the pointer is placed, with where it was placed.
TEST(KitRulesTest, AwaitingThePointerShowsThePictureAndEndsAtItsPlacing) {
    OPEN_WINDOW_OR_SKIP(800, 600);
    cleardevice();
    line(10, 10, 790, 590);
    circle(400, 300, 50);
    bool shown = false;
    std::thread hand([&] {
        shown = eventually([] { return shows(picture(firstframe)); }, 10s);
        kit::setpointer(120, 340);
    });
    kit::Woke woke = kit::awaitinput(true);
    hand.join();
    EXPECT_TRUE(shown) << "the picture was not shown while the program waited";
    EXPECT_EQ(woke, kit::Woke::pointer);
    EXPECT_EQ(mousey(), 340);
    EXPECT_EQ(mousex(), 120);
}

// A frame whose reads are given (a replay) reads them, the first of each axis and then the later
// ones, though the pointer never came and stands elsewhere.
TEST(KitRulesTest, GivenReadsAreTheFramesWhateverThePointer) {
    OPEN_WINDOW_OR_SKIP(800, 600);
    kit::givereads(50, 60, 70, 80);
    int y = mousey();
    int x = mousex();
    int y2 = mousey();
    int x2 = mousex();
    EXPECT_FALSE(kit::pointerplaced());
    EXPECT_EQ(x, 50);
    EXPECT_EQ(y, 60);
    EXPECT_EQ(x2, 70);
    EXPECT_EQ(y2, 80);
    delay(0);
    EXPECT_EQ(mousex(), 0) << "the given reads outlasted their frame";
}

// Between frames a program waits for a key, a wake or the pointer, showing the picture meanwhile:
// each ends the wait and says so; one wake ends one wait; a placed pointer waits no more.
TEST(KitRulesTest, AwaitInputEndsAtAKeyAWakeOrThePointer) {
    OPEN_WINDOW_OR_SKIP(800, 600);
    cleardevice();
    line(10, 10, 790, 590);
    circle(400, 300, 50);
    bool shown = false;
    std::thread keyboard([&] {
        shown = eventually([] { return shows(picture(firstframe)); }, 10s);
        kit::presskey('r');
    });
    kit::Woke woke = kit::awaitinput(true);
    keyboard.join();
    EXPECT_TRUE(shown) << "the picture was not shown while waiting";
    EXPECT_EQ(woke, kit::Woke::key);
    EXPECT_EQ(getch(), 'r');
    std::thread page([] { kit::wakeprogram(); });
    woke = kit::awaitinput(false);
    page.join();
    EXPECT_EQ(woke, kit::Woke::wake);
    EXPECT_FALSE(kit::takewake()) << "the wake was left for the next wait";
    std::thread hand([] { kit::setpointer(30, 40); });
    woke = kit::awaitinput(true);
    hand.join();
    EXPECT_EQ(woke, kit::Woke::pointer);
    EXPECT_EQ(kit::awaitinput(true), kit::Woke::pointer) << "a placed pointer waits no more";
}

TEST(KitRulesTest, LostDisplayEndsWithOneErrorLineAndStatusOne) {
    EXPECT_EXIT(
        {
            std::thread other(
                [] { kit::lostdisplay("the connection to the display :5 was lost"); });
            kit::lostdisplay("the connection to the display :5 was lost");
        },
        testing::ExitedWithCode(1), "^Error: the connection to the display :5 was lost\n$");
}

// A lost display lets the program finish what it must, as a close would (the toy writes out its
// recording): the close hook runs after the error line, and the status stays 1.
TEST(KitRulesTest, LostDisplayRunsTheCloseHookAfterItsLine) {
    EXPECT_EXIT(
        {
            kit::atclose([] { std::fputs("the hook ran\n", stderr); });
            kit::lostdisplay("the connection to the display :5 was lost");
        },
        testing::ExitedWithCode(1),
        "^Error: the connection to the display :5 was lost\nthe hook ran\n$");
}

// Keys, as a PC's keyboard buffer gives them: in the order pressed, a special key as 0 and its
// code, nothing outside 1..255. Each case takes every key it pressed, so the queue starts empty.
TEST(KeysTest, ComeInTheOrderPressed) {
    struct Press {
        bool special;
        int code;
    };
    struct Case {
        const char* name;
        std::vector<Press> presses;
        std::vector<int> got;
    };
    const Case cases[] = {
        {"one ordinary key", {{false, 'r'}}, {114}},
        {"capital R and Esc", {{false, 'R'}, {false, 27}}, {82, 27}},
        {"the right arrow is 0 then 77", {{true, 77}}, {0, 77}},
        {"arrows among characters",
         {{false, ' '}, {true, 72}, {false, '.'}, {true, 80}},
         {32, 0, 72, 46, 0, 80}},
        {"Enter", {{false, 13}}, {13}},
        {"codes outside 1..255 are no keys",
         {{false, 0}, {false, 256}, {false, -1}, {true, 0}, {true, 300}, {false, 255}},
         {255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(kbhit(), 0) << "a key waited before the case";
        for (Press p : c.presses) p.special ? kit::pressspecial(p.code) : kit::presskey(p.code);
        std::vector<int> got;
        while (kbhit()) got.push_back(getch());
        EXPECT_EQ(got, c.got);
    }
}

// A full queue drops what is pressed, a special key whole: never a 0 without its code.
TEST(KeysTest, AFullQueueDropsKeysWhole) {
    struct Case {
        const char* name;
        int before;  // ordinary keys pressed first
        bool special;
        std::size_t kept;
        int last;
    };
    const Case cases[] = {
        {"an ordinary key when full", kit::keyroom, false, kit::keyroom, 'a'},
        {"a special key with room for one", kit::keyroom - 1, true, kit::keyroom - 1, 'a'},
        {"a special key with room for two", kit::keyroom - 2, true, kit::keyroom, 77},
        {"far more than the room", 3 * kit::keyroom, false, kit::keyroom, 'a'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (int i = 0; i < c.before; ++i) kit::presskey('a');
        c.special ? kit::pressspecial(77) : kit::presskey('b');
        std::vector<int> got;
        while (kbhit()) got.push_back(getch());
        ASSERT_EQ(got.size(), c.kept);
        EXPECT_EQ(got.back(), c.last);
    }
}

// Esc asks the program to close, and a close is never lost: pressed on a full queue it still
// comes, after every key queued before it, and nothing pressed after it comes before it.
TEST(KeysTest, EscIsKeptWhenTheQueueIsFull) {
    struct Case {
        const char* name;
        int steps;  // '.' pressed first
        int after;  // 'a' pressed after the Esc
        // What getch gives: this many '.', Esc, then this many 'a'.
        int gotsteps;
        int gotafter;
    };
    const Case cases[] = {
        {"Esc with room to spare", 10, 0, 10, 0},
        {"Esc into the last place", kit::keyroom - 1, 0, kit::keyroom - 1, 0},
        {"Esc on a full queue", kit::keyroom, 0, kit::keyroom, 0},
        {"Esc after a hundred steps", 100, 0, kit::keyroom, 0},
        {"keys after a kept Esc are dropped", 100, 5, kit::keyroom, 0},
        {"keys after a queued Esc still come", 3, 2, 3, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (int i = 0; i < c.steps; ++i) kit::presskey('.');
        kit::presskey(keyescape);
        for (int i = 0; i < c.after; ++i) kit::presskey('a');
        std::string got;
        while (kbhit()) got += static_cast<char>(getch());
        std::string want = std::string(static_cast<std::size_t>(c.gotsteps), '.') + "\x1b" +
                           std::string(static_cast<std::size_t>(c.gotafter), 'a');
        EXPECT_EQ(got, want);
    }
}

// A window system's table of special keys names each by its own key or the keypad's; no other
// name is a special key.
TEST(KeysTest, SpecialKeysComeByEitherName) {
    constexpr kit::SpecialKey<long> table[] = {{100, 200, keyup}, {101, 201, keydown}};
    struct Case {
        const char* name;
        long key;
        int code;
    };
    const Case cases[] = {
        {"the first key", 100, keyup},    {"its keypad's", 200, keyup},
        {"the second key", 101, keydown}, {"its keypad's", 201, keydown},
        {"no special key", 102, 0},       {"nothing", 0, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(kit::specialcode(c.key, table), c.code) << c.name;
}

// Any thread may press: the back ends press on the window thread, a test on its own.
TEST(KeysTest, GetchWaitsForAKeyFromAnotherThread) {
    std::thread typist([] {
        std::this_thread::sleep_for(50ms);
        kit::pressspecial(keyright);
    });
    EXPECT_EQ(getch(), 0);
    EXPECT_EQ(getch(), keyright);
    typist.join();
}

// While getch waits, the window thread shows what was drawn since the last delay and a close
// still ends the program with status 0.
TEST(KeysTest, GetchKeepsTheWindowLiveAndClosable) {
    if (windowopened) GTEST_SKIP() << "this process already opened its one window";
    EXPECT_EXIT(
        {
            initwindow(800, 600, windowtitle, 0, 0, false, true);
            line(10, 10, 790, 590);
            circle(400, 300, 50);
            std::thread user([] {
                if (!eventually([] { return shows(picture(firstframe)); }, 5s)) std::_Exit(3);
                fake::requestclose(10s);
            });
            getch();
            std::_Exit(4);
        },
        testing::ExitedWithCode(0), "^$");
}

// With no window thread the window's events come only while the program pauses, so getch waits
// in the back end's pause.
TEST(KeysTest, OneThreadGetchWaitsInTheBackEndsPause) {
    if (fake::windowthread()) GTEST_SKIP() << "for a back end with no window thread";
    OPEN_WINDOW_OR_SKIP(800, 600);
    long before = fake::pauses();
    fake::pressinpause('.');
    EXPECT_EQ(getch(), '.');
    EXPECT_GT(fake::pauses(), before);
}

}  // namespace
