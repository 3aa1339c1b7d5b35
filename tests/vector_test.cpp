#include <gtest/gtest.h>

#include "physics/toint.h"
#include "physics/vector.h"

namespace {

struct Pair {
    const char* name;
    Vector got;
    double x, y;
};

TEST(Vector, OperationsGiveExactComponents) {
    const Pair cases[] = {
        {"(5,7) - (2,10) is left minus right", Vector(5, 7) - Vector(2, 10), 3, -3},
        {"(1,2) + (3,-5)", Vector(1, 2) + Vector(3, -5), 4, -3},
        {"(2,-6) * 0.5", Vector(2, -6) * 0.5, 1, -3},
        {"(1,2) * 0", Vector(1, 2) * 0, 0, 0},
        {"(-1.5,2.25) * -2", Vector(-1.5, 2.25) * -2, 3, -4.5},
    };
    for (const Pair& c : cases) {
        EXPECT_EQ(c.got.getx(), c.x) << c.name;
        EXPECT_EQ(c.got.gety(), c.y) << c.name;
    }
}

TEST(Vector, Length) {
    const struct {
        Vector v;
        double length;
    } cases[] = {{Vector(3, 4), 5}, {Vector(-3, -4), 5}, {Vector(0, 0), 0}, {Vector(0, -7), 7}};
    for (const auto& c : cases)
        EXPECT_EQ(c.v.length(), c.length) << "(" << c.v.getx() << "," << c.v.gety() << ")";
}

// The length is sqrt(x*x + y*y) as written, in these bits, worked out apart from the code:
//   import math
//   x, y = 345.105, 236.726
//   print(repr(math.sqrt(x * x + y * y)), repr(math.hypot(x, y)))
//   -> 418.493321453282 418.49332145328196
// hypot, which scales and rounds once, lands one ulp lower; so does a fused x*x + y*y on the
// second vector.
TEST(Vector, LengthIsTheSquareRootOfTheRoundedSquares) {
    const struct {
        const char* name;
        Vector v;
        double length;
    } cases[] = {
        {"not hypot", Vector(345.105, 236.726), 418.493321453282},
        {"not fused", Vector(0x1.4c30153879664p+9, 0x1.33fa96d1e6eb8p+8), 732.28818213287843},
    };
    for (const auto& c : cases) EXPECT_EQ(c.v.length(), c.length) << c.name;
    ASSERT_NE(std::hypot(345.105, 236.726), 418.493321453282)
        << "the case no longer tells hypot from the written formula";
    Vector f = cases[1].v;
    ASSERT_NE(std::sqrt(std::fma(f.getx(), f.getx(), f.gety() * f.gety())), cases[1].length)
        << "the case no longer tells fused from unfused";
}

TEST(Vector, AddingToItselfDoublesIt) {
    Vector p(0.1, -123.456789);
    Vector sum = p + p;
    Vector twice = p * 2;
    EXPECT_EQ(sum.getx(), twice.getx());
    EXPECT_EQ(sum.gety(), twice.gety());
}

// A vector is a value: a setter changes only its own component, and an operator changes
// neither operand, even when both are the same object.
TEST(Vector, IsAValue) {
    Vector v(1, 2);
    v.setx(4);
    EXPECT_EQ(v.getx(), 4);
    EXPECT_EQ(v.gety(), 2) << "setx left y";
    v.sety(-1);
    EXPECT_EQ(v.getx(), 4) << "sety left x";
    EXPECT_EQ(v.gety(), -1);
    Vector a(1, 2), b(3, 4);
    (void)(a + b);
    (void)(a - b);
    (void)(a * 3);
    (void)(a + a);
    EXPECT_EQ(a.getx(), 1);
    EXPECT_EQ(a.gety(), 2);
    EXPECT_EQ(b.getx(), 3);
    EXPECT_EQ(b.gety(), 4);
}

TEST(ToInt, TruncatesTowardZeroAndSaturates) {
    const struct {
        double v;
        int want;
    } cases[] = {
        {12.9, 12},
        {-0.7, 0},
        {-12.9, -12},
        {0.0, 0},
        {2147483647.9, 2147483647},
        {2147483648.0, 2147483647},
        {1e300, 2147483647},
        {HUGE_VAL, 2147483647},
        {-2147483648.9, -2147483647 - 1},
        {-2147483649.0, -2147483647 - 1},
        {-HUGE_VAL, -2147483647 - 1},
        {std::nan(""), 0},
    };
    for (const auto& c : cases) EXPECT_EQ(toint(c.v), c.want) << "toint(" << c.v << ")";
}

}  // namespace
