#include "kit/zoom.h"

namespace kit {
namespace {

int given = 1;

}  // namespace

// Set before initwindow starts any window thread, which reads it only after.
void zoom(int factor) {
    given = factor < 1 ? 1 : factor;
}

int zoomfactor() {
    return given;
}

}  // namespace kit
