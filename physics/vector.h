#pragma once

#include <cmath>

// A pair of doubles: every position, displacement and acceleration of the toy.
class Vector {
public:
    Vector(double x, double y) : x(x), y(y) {}

    double getx() const { return x; }
    double gety() const { return y; }
    void setx(double v) { x = v; }
    void sety(double v) { y = v; }

    // No scaling against overflow: the toy's lengths are a few thousand pixels at most.
    double length() const { return std::sqrt(x * x + y * y); }

    Vector operator+(const Vector& o) const { return Vector(x + o.x, y + o.y); }
    Vector operator-(const Vector& o) const { return Vector(x - o.x, y - o.y); }
    Vector operator*(double s) const { return Vector(x * s, y * s); }

private:
    double x;
    double y;
};
