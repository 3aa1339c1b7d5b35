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

// x*x + y*y fused into one multiply-add rounds differently for this vector.
TEST(Vector, LengthIsNotFused) {
    Vector v(0x1.4c30153879664p+9, 0x1.33fa96d1e6eb8p+8);
    EXPECT_EQ(v.length(), 732.28818213287843);
    ASSERT_NE(std::sqrt(std::fma(v.getx(), v.getx(), v.gety() * v.gety())), 732.28818213287843)
        << "the case no longer tells fused from unfused";
}

TEST(Vector, AddingToItselfDoublesIt) {
    Vector p(0.1, -123.456789);
    Vector sum = p + p;
    Vector twice = p * 2;
    EXPECT_EQ(sum.getx(), twice.getx());
    EXPECT_EQ(sum.gety(), twice.gety());
}

TEST(Vector, SettersChangeOneComponent) {
    Vector v(1, 2);
    v.setx(4);
    EXPECT_EQ(v.getx(), 4);
    EXPECT_EQ(v.gety(), 2);
    v.sety(-1);
    EXPECT_EQ(v.getx(), 4);
    EXPECT_EQ(v.gety(), -1);
}

TEST(Vector, OperatorsLeaveOperandsAlone) {
    Vector a(1, 2), b(3, 4);
    (void)(a + b);
    (void)(a - b);
    (void)(a * 3);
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
