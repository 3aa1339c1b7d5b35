#include "kit/zoom.h"

#include <algorithm>

namespace kit {
namespace {

// Set before initwindow starts any window thread, which reads it only after; the window thread
// fits it before initwindow returns, and the program reads the fit only after.
struct Zoom {
    int given = 1;
    Fitted fitted{1, 0, 0};
};
Zoom state;

}  // namespace

void zoom(int factor) {
    state.given = factor < 1 ? 1 : factor;
    state.fitted = Fitted{state.given, 0, 0};
}

int zoomfactor() {
    return state.given;
}

int fitzoom(int width, int height, int across, int down) {
    int factor = state.given;
    if (width > 0 && height > 0)
        factor = std::max(1, std::min(factor, std::min(across / width, down / height)));
    state.fitted = Fitted{factor, across, down};
    return factor;
}

Fitted zoomfitted() {
    return state.fitted;
}

}  // namespace kit
