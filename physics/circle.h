#pragma once

#include "physics/vector.h"

// The factor each integration step multiplies the acceleration by, once: not a duration the
// step covers. The frame's pause is a thousand times it, in milliseconds.
extern double timestep;
// The pull on every circle; the steering phase replaces it once a frame.
extern Vector acceleration;
// The pull a program starts with, for a replay that starts a scene again.
extern const Vector firstacceleration;

// A disc that moves by position Verlet: its velocity is pos - prevpos, never stored.
class Circle {
public:
    Circle(double x, double y, double r);

    Vector getpos() const { return pos; }
    Vector getprevpos() const { return prevpos; }
    void setpos(Vector v) { pos = v; }
    void setprevpos(Vector v) { prevpos = v; }
    double getr() const { return r; }
    // Leaves mass alone: mass only follows the radius through setmass.
    void setr(double v) { r = v; }
    double getmass() const { return mass; }
    void setmass() { mass = r * r; }

    void draw() const;
    void nextposition();
    void collision(Circle& other);
    void correct(Circle& other, double target);

private:
    Vector pos;
    Vector prevpos;
    double r;
    double mass;
};
