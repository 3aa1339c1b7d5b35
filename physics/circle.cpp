#include "physics/circle.h"

#include "kit/graphics.h"
#include "physics/toint.h"

double timestep = 0.01;
const Vector firstacceleration(0, 500);
Vector acceleration = firstacceleration;

Circle::Circle(double x, double y, double r) : pos(x, y), prevpos(pos), r(r), mass(r * r) {}

void Circle::draw() const {
    circle(toint(pos.getx()), toint(pos.gety()), toint(r));
}

// One factor of timestep, not its square: each step adds acceleration * timestep to the
// displacement per frame, so the initial (0, 500) speeds a falling circle up by 5 pixels a frame.
void Circle::nextposition() {
    Vector old = pos;
    Vector step = acceleration * timestep;
    Vector next = ((pos + pos) - prevpos) + step;
    pos = next;
    prevpos = old;
}

// Touching is not overlapping: the test is strict.
void Circle::collision(Circle& other) {
    Vector d = other.pos - pos;
    double dist = d.length();
    double sum = other.r + r;
    if (sum > dist) correct(other, sum);
}

// Each circle takes half the change, whatever its size; prevpos stays, so the push
// carries on as velocity in the next step.
void Circle::correct(Circle& other, double target) {
    Vector d = other.pos - pos;
    double dist = d.length();
    // Coinciding centres have no direction between them; +x stands in for it, so the
    // pair separates to target apart about its midpoint instead of turning into NaN.
    Vector half = dist == 0 ? Vector(-target * 0.5, 0) : (d * ((dist - target) / dist)) * 0.5;
    pos = pos + half;
    other.setpos(other.pos - half);
}
