/*
 * Puts the circles and the shared pull back together, at once or before listed frames.
 */
#include "app/restart.h"

#include <algorithm>

#include "physics/circle.h"

void startover(Circles& circles, const Circles& first) {
    circles = first;
    // The pull is kept outside the circles, so copying them alone would leave it as last steered.
    acceleration = firstacceleration;
}

BeforeFrame restartsat(const std::vector<int>& frames, const Circles& first) {
    return [&frames, first](int frame, Circles& circles) {
        if (std::binary_search(frames.begin(), frames.end(), frame)) startover(circles, first);
    };
}
