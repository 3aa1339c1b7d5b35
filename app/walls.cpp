#include "app/walls.h"

#include "app/scene.h"

// Each test reads what the one before left. Only pos moves, so a clamped circle stops dead
// against the wall instead of bouncing.
void clamp(Circle& c) {
    double r = c.getr();
    const double right = width;
    const double bottom = height;
    if (c.getpos().gety() > bottom - r) c.setpos(Vector(c.getpos().getx(), bottom - r));
    if (c.getpos().gety() < r) c.setpos(Vector(c.getpos().getx(), r));
    if (c.getpos().getx() > right - r) c.setpos(Vector(right - r, c.getpos().gety()));
    if (c.getpos().getx() < r) c.setpos(Vector(r, c.getpos().gety()));
}
