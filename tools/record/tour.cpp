#include "tools/record/tour.h"

#include <cmath>

#include "app/scene.h"
#include "physics/toint.h"

// Sixty frames in from (0, 300) to the ellipse's left end, then once round the centre every
// four seconds, anticlockwise on screen. The ellipse reaches within 60 pixels of every wall,
// so circle 0 runs into the circles the pull has piled there and scatters them again.
Pointer tourpointer(int frame) {
    const double pi = 3.14159265358979323846;
    const double cx = width / 2, cy = height / 2;
    const double rx = 340, ry = 240;
    const int enter = 60, period = 400;
    double x = 0, y = cy;
    if (frame < enter) {
        x = (cx - rx) * frame / enter;
    } else {
        double a = pi + 2 * pi * (frame - enter) / period;
        x = cx + rx * std::cos(a);
        y = cy - ry * std::sin(a);
    }
    return Pointer{toint(x), toint(y)};
}
