#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "app/frame.h"
#include "app/run.h"
#include "app/scene.h"
#include "app/steering.h"
#include "app/walls.h"
#include "kit/graphics.h"
#include "kit/pointer.h"
#include "kit/readlog.h"
#include "physics/toint.h"
#include "tests/fresh_process.h"
#include "tests/kitcalls.h"

namespace {

std::string call(const char* name, std::vector<int> args) {
    std::string s = std::string(name) + "(";
    for (std::size_t i = 0; i < args.size(); ++i) s += (i ? "," : "") + std::to_string(args[i]);
    return s + ")";
}

// A fresh program with a black window, logging every kit call.
class FrameTest : public FreshProcess {
protected:
    void SetUp() override {
        FreshProcess::SetUp();
        openwindow();
        kitcalls::log(&calls);
    }

    // The scene as a fresh program sets it up, from the start of rand's sequence.
    Circles scene() {
        std::srand(1);
        Circles circles = makecircles();
        place(circles);
        calls.clear();
        return circles;
    }

    std::vector<std::string> calls;
};

TEST_F(FrameTest, PlacementUsesRandInPairsAndTheConstructionRadius) {
    int q = std::rand();
    int radius = std::rand() % 45;
    Circles circles = scene();
    EXPECT_EQ(circles[0].getpos().getx(), 10.0 + q % 780) << "circle 0 from the first rand";
    EXPECT_EQ(circles[0].getr(), radius) << "circle 0's radius from the second rand";
    for (int i = 0; i < size; ++i) {
        const Circle& c = circles[i];
        std::string name = "circle " + std::to_string(i);
        EXPECT_EQ(c.getpos().gety(), 55 + 5 * i) << name;
        EXPECT_GE(c.getpos().getx(), 10) << name;
        EXPECT_LE(c.getpos().getx(), 789) << name;
        EXPECT_EQ(c.getprevpos().getx(), c.getpos().getx()) << name << " starts at rest";
        EXPECT_EQ(c.getprevpos().gety(), c.getpos().gety()) << name << " starts at rest";
        EXPECT_GE(c.getr(), 0) << name;
        EXPECT_LE(c.getr(), 44) << name;
        EXPECT_EQ(c.getmass(), 100) << name << ": mass stays that of radius 10";
    }
}

TEST_F(FrameTest, PlacementCallsRandExactlyFortyTimes) {
    std::vector<int> values(41);
    for (int& v : values) v = std::rand();
    scene();
    EXPECT_EQ(std::rand(), values[40]);
}

// Each C library's rand from its unseeded start, as worked out by hand (a few lines of Python
// of each library's published recurrence) and, for glibc, as printed by a C program.
TEST(LibraryRand, GivesEachLibrarysSequence) {
    struct Case {
        Library library;
        std::vector<int> first;
    };
    const Case cases[] = {
        {Library::glibc, {1804289383, 846930886, 1681692777, 1714636915, 1957747793, 424238335}},
        {Library::musl, {0, 740882966, 1616430695, 1708849955, 1669437588, 406334850}},
        {Library::msvcrt, {41, 18467, 6334, 26500, 19169, 15724}},
    };
    for (const Case& c : cases) {
        LibraryRand rand(c.library);
        std::vector<int> got;
        for (std::size_t i = 0; i < c.first.size(); ++i) got.push_back(rand());
        EXPECT_EQ(got, c.first) << libraryname(c.library);
        Library named;
        ASSERT_TRUE(libraryfromname(libraryname(c.library), named)) << libraryname(c.library);
        EXPECT_EQ(named, c.library);
    }
    Library named;
    for (const char* name : {"", "MUSL", "glibc ", "libc", "page"})
        EXPECT_FALSE(libraryfromname(name, named)) << "\"" << name << "\"";
}

// This platform's own scene is its library's, far into the sequence; the page's scene (musl)
// starts circle 0 at x = 10 with radius 41.
TEST_F(FrameTest, ANamedLibrarysSceneIsTheOneItsProgramsPlace) {
    LibraryRand own(ownlibrary());
    std::srand(1);
    for (int i = 0; i < 1000; ++i) ASSERT_EQ(own(), std::rand()) << "value " << i;
    Circles native = scene();
    Circles named = startscene(ownlibrary());
    for (int i = 0; i < size; ++i) {
        EXPECT_EQ(named[i].getpos().getx(), native[i].getpos().getx()) << "circle " << i;
        EXPECT_EQ(named[i].getr(), native[i].getr()) << "circle " << i;
    }
    Circles page = startscene(Library::musl);
    EXPECT_EQ(page[0].getpos().getx(), 10.0);
    EXPECT_EQ(page[0].getr(), 41.0);
}

// A frame's motion alone leaves the circles and the pull as the whole frame does, bit for bit,
// over a long run with contacts, the rod and the walls busy: the pointer still, sweeping, and
// moving between a frame's two reads.
TEST_F(FrameTest, MotionAloneMovesAsTheWholeFrame) {
    struct Case {
        const char* name;
        std::function<Pointer(int)> first, later;
    };
    auto sweep = [](int f) { return Pointer{(f * 37) % 800, (f * 53) % 600}; };
    const Case cases[] = {
        {"unmoved",
         [](int) {
             return Pointer{0, 0};
         },
         [](int) {
             return Pointer{0, 0};
         }},
        {"sweeping", sweep, sweep},
        {"moved between reads", sweep,
         [](int f) {
             return Pointer{(f * 11) % 800, 599 - f % 600};
         }},
    };
    for (const Case& c : cases) {
        Circles whole = scene();
        Circles alone = whole;
        const Vector start = acceleration;
        for (int f = 0; f < 3000; ++f) {
            kit::givereads(c.first(f).x, c.first(f).y, c.later(f).x, c.later(f).y);
            frame(whole);
        }
        Vector wholepull = acceleration;
        acceleration = start;
        for (int f = 0; f < 3000; ++f) moveframe(alone, c.first(f), c.later(f));
        calls.clear();
        for (int i = 0; i < size; ++i) {
            EXPECT_EQ(alone[i].getpos().getx(), whole[i].getpos().getx())
                << c.name << ", circle " << i;
            EXPECT_EQ(alone[i].getpos().gety(), whole[i].getpos().gety())
                << c.name << ", circle " << i;
            EXPECT_EQ(alone[i].getprevpos().getx(), whole[i].getprevpos().getx())
                << c.name << ", circle " << i;
            EXPECT_EQ(alone[i].getprevpos().gety(), whole[i].getprevpos().gety())
                << c.name << ", circle " << i;
        }
        EXPECT_EQ(acceleration.getx(), wholepull.getx()) << c.name;
        EXPECT_EQ(acceleration.gety(), wholepull.gety()) << c.name;
        acceleration = start;
    }
}

// The kit sees one frame as: clear, the rod, twenty outlines, the steering phase, the pause.
TEST_F(FrameTest, CallsTheKitInFrameOrder) {
    Circles circles = scene();
    kit::setpointer(250, 420);
    frame(circles);
    ASSERT_EQ(calls.size(), 28u);
    EXPECT_EQ(calls[0], "cleardevice()");
    EXPECT_EQ(calls[1].rfind("line(", 0), 0u);
    for (int k = 0; k < size; ++k) EXPECT_EQ(calls[2 + k].rfind("circle(", 0), 0u) << k;
    const std::vector<std::string> tail = {"mousey()", "mousex()", "line(250,420,400,300)",
                                           "mousey()", "mousex()", "delay(10)"};
    EXPECT_EQ(std::vector<std::string>(calls.begin() + 22, calls.end()), tail);
}

// Nothing is drawn before the contacts and the rod: the first picture shows corrected positions.
TEST_F(FrameTest, DrawsPositionsAfterContactsAndRod) {
    Circles circles = scene();
    const Circles placed = circles;
    Circles corrected = circles;
    resolvecontacts(corrected);
    holdrod(corrected);
    frame(circles);
    bool moved = false;
    for (int k = 0; k < size; ++k) {
        Vector p = corrected[k].getpos();
        EXPECT_EQ(calls[2 + k],
                  call("circle", {toint(p.getx()), toint(p.gety()), toint(corrected[k].getr())}))
            << "circle " << k;
        moved |= p.getx() != placed[k].getpos().getx() || p.gety() != placed[k].getpos().gety();
    }
    Vector a = corrected[9].getpos(), b = corrected[11].getpos();
    EXPECT_EQ(calls[1],
              call("line", {toint(a.getx()), toint(a.gety()), toint(b.getx()), toint(b.gety())}));
    EXPECT_TRUE(moved) << "the scene's first frame has overlaps to resolve";
}

// The contact pass runs the pairs in index order, each seeing what the earlier ones did.
TEST_F(FrameTest, ContactsRunInPairOrder) {
    Circles circles = scene();
    for (int k = 0; k < size; ++k) {
        circles[k] = Circle(20 + 40 * k, 550, 0);
    }
    // Circles 0, 1 and 2 overlap one another; nobody else is touched.
    circles[0] = Circle(300, 300, 10);
    circles[1] = Circle(305, 300, 10);
    circles[2] = Circle(302, 308, 10);
    Circle a = circles[0], b = circles[1], c = circles[2];
    a.collision(b);
    a.collision(c);
    b.collision(c);
    resolvecontacts(circles);
    for (auto [got, want] : {std::pair{circles[0], a}, {circles[1], b}, {circles[2], c}}) {
        EXPECT_EQ(got.getpos().getx(), want.getpos().getx());
        EXPECT_EQ(got.getpos().gety(), want.getpos().gety());
    }
}

TEST_F(FrameTest, RodEndsAreDrawnAHundredAndFiftyApart) {
    Circles circles = scene();
    for (int f = 0; f < 300; ++f) {
        kit::setpointer((f * 37) % 800, (f * 53) % 600);
        frame(circles);
        // After the frame, prevpos holds where each circle was drawn.
        double d = (circles[11].getprevpos() - circles[9].getprevpos()).length();
        ASSERT_NEAR(d, 150.0, 1e-9) << "frame " << f;
    }
}

TEST_F(FrameTest, PointerSetsThePull) {
    const struct {
        int x, y;
        double ax, ay;
    } cases[] = {
        {400, 300, 0, 0},
        {700, 450, 75, 50},
        {0, 0, -100, -100},
        {600, 150, 50, -50},
        {799, 599, 99.75, 299.0 / 600.0 * 200.0},
    };
    for (const auto& c : cases) {
        Circles circles = scene();
        kit::setpointer(c.x, c.y);
        steer(circles);
        std::string name = "pointer " + std::to_string(c.x) + "," + std::to_string(c.y);
        EXPECT_EQ(acceleration.getx(), c.ax) << name;
        EXPECT_EQ(acceleration.gety(), c.ay) << name;
        EXPECT_EQ(circles[0].getpos().getx(), c.x) << name;
        EXPECT_EQ(circles[0].getpos().gety(), c.y) << name;
        EXPECT_EQ(calls[2], call("line", {c.x, c.y, 400, 300})) << name;
    }
}

// The pull is (offset / extent) * -200 on each axis, divided first; worked out apart from the
// code:
//   x, y = 145, 8
//   print(repr((300 - y) / 600.0 * -200.0), repr((400 - x) / 800.0 * -200.0))
//   -> -97.33333333333334 -63.74999999999999
// Multiplying first, (offset * -200) / extent, gives -97.33333333333333 and -63.75.
TEST_F(FrameTest, PullDividesBeforeItScales) {
    Circles circles = scene();
    kit::setpointer(145, 8);
    steer(circles);
    EXPECT_EQ(acceleration.getx(), -63.74999999999999) << "x 145 over 800";
    EXPECT_EQ(acceleration.gety(), -97.33333333333334) << "y 8 over 600";
}

// A hand that moves from (250, 420) to (700, 450) between two reads of one frame. The frame
// reads y then x for circle 0 and the centre line, then y then x again for the pull, so each
// read takes the pointer as it is at that moment.
TEST_F(FrameTest, EachPointerReadTakesThePointerOfItsMoment) {
    const struct {
        const char* name;
        int movesbefore;  // the read, counted from 1, that first sees the new place
        int circlex, circley;
        double ax, ay;
    } cases[] = {
        {"before the frame's first read", 1, 700, 450, 75, 50},
        {"between circle 0's y and x", 2, 700, 420, 75, 50},
        {"between circle 0 and the pull", 3, 250, 420, 75, 50},
        {"between the pull's y and x", 4, 250, 420, 75, 40},
        {"after the frame's last read", 5, 250, 420, -37.5, 40},
    };
    for (const auto& c : cases) {
        Circles circles = scene();
        kit::setpointer(250, 420);
        int reads = 0;
        kitcalls::onpointerread([&] {
            if (++reads == c.movesbefore) kit::setpointer(700, 450);
        });
        steer(circles);
        kitcalls::onpointerread(nullptr);
        EXPECT_EQ(reads, 4) << c.name;
        EXPECT_EQ(circles[0].getpos().getx(), c.circlex) << c.name;
        EXPECT_EQ(circles[0].getpos().gety(), c.circley) << c.name;
        EXPECT_EQ(calls[2], call("line", {c.circlex, c.circley, 400, 300})) << c.name;
        EXPECT_EQ(acceleration.getx(), c.ax) << c.name;
        EXPECT_EQ(acceleration.gety(), c.ay) << c.name;
    }
}

// The first frame falls under the initial pull; the pointer steers from the second on.
TEST_F(FrameTest, FirstFrameFallsWhateverThePointer) {
    Circles circles = scene();
    kit::setpointer(0, 0);
    frame(circles);
    EXPECT_EQ(acceleration.getx(), -100);
    EXPECT_EQ(acceleration.gety(), -100);
    Circles fresh = scene();
    resolvecontacts(fresh);
    holdrod(fresh);
    Circle expected = fresh[19];
    acceleration = Vector(0, 500);
    expected.nextposition();
    clamp(expected);
    EXPECT_EQ(circles[19].getpos().gety(), expected.getpos().gety());
}

TEST_F(FrameTest, CircleZeroSitsOnThePointerEvenOnABorder) {
    Circles circles = scene();
    kit::setpointer(0, 0);
    frame(circles);
    EXPECT_EQ(circles[0].getpos().getx(), 0);
    EXPECT_EQ(circles[0].getpos().gety(), 0);
    kit::setpointer(799, 300);
    frame(circles);
    EXPECT_EQ(circles[0].getpos().getx(), 799);
    EXPECT_EQ(circles[0].getpos().gety(), 300);
}

struct Clamp {
    const char* name;
    double x, y, r;
    double wantx, wanty;
};

using Walls = FreshProcess;

TEST_F(Walls, ClampsAreStrictAndInOrder) {
    const Clamp cases[] = {
        {"inside", 300, 300, 10, 300, 300},
        {"exactly on the bottom", 300, 590, 10, 300, 590},
        {"exactly on the top", 300, 10, 10, 300, 10},
        {"exactly on the right", 790, 300, 10, 790, 300},
        {"exactly on the left", 10, 300, 10, 10, 300},
        {"past the bottom", 300, 595, 10, 300, 590},
        {"past the top", 300, -4, 10, 300, 10},
        {"past the right", 801, 300, 10, 790, 300},
        {"past the left", -1, 300, 10, 10, 300},
        {"past bottom and right", 805, 620, 20, 780, 580},
        {"past top and left", 3, 3, 44, 44, 44},
        {"radius 0 on the corner", 800, 600, 0, 800, 600},
    };
    for (const Clamp& c : cases) {
        Circle circle(c.x, c.y, c.r);
        circle.setprevpos(Vector(1, 2));
        clamp(circle);
        EXPECT_EQ(circle.getpos().getx(), c.wantx) << c.name;
        EXPECT_EQ(circle.getpos().gety(), c.wanty) << c.name;
        EXPECT_EQ(circle.getprevpos().gety(), 2) << c.name << ": prevpos kept";
    }
}

// Against the floor a falling circle stops dead and stays: no bounce.
TEST_F(Walls, FallingCircleRestsOnTheFloor) {
    Circle c(300, 585, 10);
    c.setprevpos(Vector(300, 580));
    for (int f = 0; f < 5; ++f) {
        c.nextposition();
        clamp(c);
        EXPECT_EQ(c.getpos().gety(), 590) << "frame " << f;
    }
}

}  // namespace
