#include "app/steering.h"

#include "kit/graphics.h"
#include "physics/toint.h"

namespace {

void puton(Circles& circles, Pointer at) {
    circles[0].setpos(Vector(static_cast<double>(at.x), static_cast<double>(at.y)));
}

}  // namespace

// The pointer is read twice, once for circle 0 and once for the pull; a move between the
// reads is allowed to show.
void steer(Circles& circles) {
    int y = mousey();
    int x = mousex();
    puton(circles, Pointer{x, y});
    drawpointer(Pointer{x, y});
    int y2 = mousey();
    int x2 = mousex();
    acceleration = pull(x2, y2);
}

void drawpointer(Pointer at) {
    // Where puton puts circle 0, so the line starts at its centre.
    Vector p(static_cast<double>(at.x), static_cast<double>(at.y));
    line(toint(p.getx()), toint(p.gety()), width / 2, height / 2);
}

void follow(Circles& circles, Pointer first, Pointer later) {
    puton(circles, first);
    acceleration = pull(later.x, later.y);
}

Vector pull(int x, int y) {
    double ay = static_cast<double>(height / 2 - y) / static_cast<double>(height) * -200.0;
    double ax = static_cast<double>(width / 2 - x) / static_cast<double>(width) * -200.0;
    return Vector(ax, ay);
}
