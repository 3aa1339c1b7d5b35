#include "app/frame.h"

#include "app/steering.h"
#include "app/walls.h"
#include "kit/graphics.h"
#include "physics/toint.h"

namespace {

// The contacts, then the rod: every correction a frame makes before it draws.
void correct(Circles& circles) {
    resolvecontacts(circles);
    holdrod(circles);
}

void drawrod(const Circles& circles) {
    Vector a = circles[9].getpos();
    Vector b = circles[11].getpos();
    line(toint(a.getx()), toint(a.gety()), toint(b.getx()), toint(b.gety()));
}

void drawcircles(const Circles& circles) {
    for (const Circle& c : circles) c.draw();
}

// The picture up to the frame's first read of the pointer.
void drawcorrected(Circles& circles) {
    cleardevice();
    correct(circles);
    drawrod(circles);
    drawcircles(circles);
}

// A fixed pause, not a measured one: the toy advances one step per frame however long the
// frame took.
void pace() {
    delay(toint(timestep * 1000.0));
}

}  // namespace

void frame(Circles& circles) {
    drawcorrected(circles);
    integrate(circles);
    steer(circles);
    pace();
}

// frame() less its drawing, its pause and its reads: every step that moves a circle or sets the
// pull, in frame()'s order.
void moveframe(Circles& circles, Pointer first, Pointer later) {
    correct(circles);
    integrate(circles);
    follow(circles, first, later);
}

void drawheld(const Circles& circles) {
    Circles copy = circles;
    drawcorrected(copy);
}

void drawframe(const Circles& circles, Pointer first) {
    Circles copy = circles;
    drawcorrected(copy);
    // The integration moves nothing drawn before the pointer's line.
    drawpointer(first);
}

// Pairs are resolved in index order and corrections take effect at once, so later pairs see
// the positions earlier ones left.
void resolvecontacts(Circles& circles) {
    for (int i = 0; i < size - 1; ++i)
        for (int j = i + 1; j < size; ++j) circles[i].collision(circles[j]);
}

// The rod is enforced every frame with no test, after the contacts, so its ends are always
// drawn 150 apart even when that leaves them overlapping others.
void holdrod(Circles& circles) {
    circles[9].correct(circles[11], 150.0);
}

// The walls act only after the step: a circle pushed past one by a contact is drawn there
// for one frame.
void integrate(Circles& circles) {
    for (Circle& c : circles) {
        c.nextposition();
        clamp(c);
    }
}
