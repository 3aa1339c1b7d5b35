#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kit/graphics.h"
#include "kit/pointer.h"
#include "physics/circle.h"
#include "tests/fresh_process.h"
#include "tests/kitcalls.h"

namespace {

using CircleTest = FreshProcess;

void expectat(const Circle& c, double x, double y, const std::string& what) {
    EXPECT_EQ(c.getpos().getx(), x) << what;
    EXPECT_EQ(c.getpos().gety(), y) << what;
}

TEST_F(CircleTest, ConstructionStartsAtRestWithMassFromRadius) {
    Circle c(300, 300, 10);
    expectat(c, 300, 300, "pos");
    EXPECT_EQ(c.getprevpos().getx(), 300);
    EXPECT_EQ(c.getprevpos().gety(), 300);
    EXPECT_EQ(c.getr(), 10);
    EXPECT_EQ(c.getmass(), 100);
    c.setr(20);
    EXPECT_EQ(c.getr(), 20);
    EXPECT_EQ(c.getmass(), 100) << "setr must leave mass alone";
    c.setmass();
    EXPECT_EQ(c.getmass(), 400);
}

// One factor of timestep: each step adds (0, 5) to the displacement, not (0, 0.05).
TEST_F(CircleTest, FallsByVerletSteps) {
    Circle c(300, 300, 10);
    const double ys[] = {305, 315, 330, 350};
    double before = 300;
    for (double y : ys) {
        c.nextposition();
        expectat(c, 300, y, "step to y=" + std::to_string(y));
        EXPECT_EQ(c.getprevpos().gety(), before) << "prevpos one step behind at y=" << y;
        before = y;
    }
}

// The velocity is pos - prevpos, kept from step to step; setting either position leaves the
// other, whichever is set.
TEST_F(CircleTest, KeepsItsVelocityWithoutAcceleration) {
    acceleration = Vector(0, 0);
    Circle moved(100, 100, 1);
    moved.setpos(Vector(97.5, 100));
    Circle remembered(97.5, 100, 1);
    remembered.setprevpos(Vector(100, 100));
    for (Circle* c : {&moved, &remembered}) {
        c->nextposition();
        expectat(*c, 95, 100, c == &moved ? "after setpos" : "after setprevpos");
    }
}

// The step is ((pos + pos) - prevpos) + acceleration * timestep, grouped as written; worked out
// apart from the code:
//   pos, prevpos, step = 31.2, 66.9, -77.0 * 0.01
//   print(repr(((pos + pos) - prevpos) + step), repr((pos + (pos - prevpos)) + step))
//   -> -5.270000000000007 -5.270000000000003
TEST_F(CircleTest, StepIsGroupedAsWritten) {
    acceleration = Vector(0, -77);
    Circle c(300, 31.2, 1);
    c.setprevpos(Vector(300, 66.9));
    c.nextposition();
    expectat(c, 300, -5.270000000000007, "moving up from 31.2");
    EXPECT_EQ(c.getprevpos().gety(), 31.2);
}

// pos + pos - prevpos + a*t, fused into one multiply-add, lands one ulp away here.
TEST_F(CircleTest, StepIsNotFused) {
    acceleration = Vector(0, 0x1.da9803a63facap+8);
    Circle c(0, 269.5, 1);
    c.nextposition();
    EXPECT_EQ(c.getpos().gety(), 0x1.123ef5cbe7096p+8);
    ASSERT_NE(std::fma(acceleration.gety(), timestep, 269.5), 0x1.123ef5cbe7096p+8)
        << "the case no longer tells fused from unfused";
}

struct Contact {
    const char* name;
    double ax, ay, ar, bx, by, br;
    double wantax, wantay, wantbx, wantby;
};

TEST_F(CircleTest, CollisionSeparatesOnlyOverlappingPairs) {
    const Contact cases[] = {
        {"touching is not overlapping", 0, 0, 10, 20, 0, 10, 0, 0, 20, 0},
        {"overlap of 5 splits half each", 0, 0, 10, 15, 0, 10, -2.5, 0, 17.5, 0},
        {"sizes do not weigh the split", 0, 0, 30, 15, 0, 0, -7.5, 0, 22.5, 0},
        {"apart stays apart", 0, 0, 10, 0, 30, 10, 0, 0, 0, 30},
        {"two points at one place", 5, 5, 0, 5, 5, 0, 5, 5, 5, 5},
        {"a point inside a disc", 0, 0, 10, 0, 4, 0, 0, -3, 0, 7},
    };
    for (const Contact& c : cases) {
        Circle a(c.ax, c.ay, c.ar), b(c.bx, c.by, c.br);
        a.collision(b);
        expectat(a, c.wantax, c.wantay, std::string(c.name) + ": this circle");
        expectat(b, c.wantbx, c.wantby, std::string(c.name) + ": other circle");
    }
}

struct Correction {
    const char* name;
    double ax, ay, bx, by, target;
    double wantax, wantay, wantbx, wantby;
};

TEST_F(CircleTest, CorrectSetsTheDistanceAboutTheMidpoint) {
    const Correction cases[] = {
        {"push apart along the diagonal", 0, 0, 6, 8, 20, -3, -4, 9, 12},
        {"pull together", 100, 100, 400, 100, 150, 175, 100, 325, 100},
        {"already at target", 0, 0, 0, 150, 150, 0, 0, 0, 150},
        {"target 0 meets at the midpoint", -4, 2, 4, 2, 0, 0, 2, 0, 2},
        // Coinciding centres take +x as the direction from this circle to the other.
        {"coinciding centres", 10, 20, 10, 20, 150, -65, 20, 85, 20},
        {"coinciding, target 0", 3, 3, 3, 3, 0, 3, 3, 3, 3},
    };
    for (const Correction& c : cases) {
        Circle a(c.ax, c.ay, 1), b(c.bx, c.by, 1);
        a.correct(b, c.target);
        expectat(a, c.wantax, c.wantay, std::string(c.name) + ": this circle");
        expectat(b, c.wantbx, c.wantby, std::string(c.name) + ": other circle");
        EXPECT_EQ(a.getprevpos().getx(), c.ax) << c.name << ": prevpos untouched";
        EXPECT_EQ(b.getprevpos().gety(), c.by) << c.name << ": prevpos untouched";
    }
}

TEST_F(CircleTest, CoincidingCirclesOverlapAndSeparateFinitely) {
    Circle a(300, 300, 10), b(300, 300, 5);
    a.collision(b);
    expectat(a, 292.5, 300, "this circle goes left");
    expectat(b, 307.5, 300, "other circle goes right");
}

// The correction moves each circle by (d * ((dist - target) / dist)) * 0.5, grouped as
// written; worked out apart from the code:
//   import math
//   ax, ay, bx, by, target = 506.7, 469.4, 534.1, 494.8, 11.0
//   dx, dy = bx - ax, by - ay
//   dist = math.sqrt(dx * dx + dy * dy)
//   k = (dist - target) / dist
//   hx, hy = (dx * k) * 0.5, (dy * k) * 0.5
//   print(repr(ax + hx), repr(ay + hy), repr(bx - hx), repr(by - hy))
//   -> 516.3664913977753 478.3609080840691 524.4335086022246 485.8390919159309
// (d * (dist - target)) * (0.5 / dist) gives 478.36090808406914 and 524.4335086022247.
TEST_F(CircleTest, CorrectionIsGroupedAsWritten) {
    Circle a(506.7, 469.4, 1), b(534.1, 494.8, 1);
    a.correct(b, 11);
    expectat(a, 516.3664913977753, 478.3609080840691, "this circle");
    expectat(b, 524.4335086022246, 485.8390919159309, "other circle");
}

// A push is velocity too: prevpos stays, so the next step carries on the push.
TEST_F(CircleTest, CorrectionCarriesIntoTheNextStep) {
    acceleration = Vector(0, 0);
    Circle a(0, 0, 10), b(15, 0, 10);
    a.collision(b);
    a.nextposition();
    b.nextposition();
    expectat(a, -5, 0, "this circle keeps moving left");
    expectat(b, 20, 0, "other circle keeps moving right");
}

TEST_F(CircleTest, DrawTruncatesTowardZero) {
    std::vector<std::string> calls;
    initwindow(800, 600);
    kitcalls::log(&calls);
    const struct {
        double x, y, r;
        const char* want;
    } cases[] = {
        {12.9, -0.7, 10.99, "circle(12,0,10)"},
        {-12.9, 599.999, 0, "circle(-12,599,0)"},
        {1e12, std::nan(""), 44, "circle(2147483647,0,44)"},
    };
    for (const auto& c : cases) {
        calls.clear();
        Circle(c.x, c.y, c.r).draw();
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0], c.want);
    }
    kitcalls::log(nullptr);
}

}  // namespace
