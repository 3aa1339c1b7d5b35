/*
 * Steps an index through a fixed table of paces and turns the chosen one into frames per pause or
 * added wait.
 */
#include "app/pace.h"

namespace {

constexpr int paces[] = {25, 50, 100, 200, 400};
constexpr int count = sizeof paces / sizeof paces[0];
// The frame's own pause, in milliseconds, at the toy's pace.
constexpr int ownpace = 100;
constexpr int ownpause = 10;

}  // namespace

int Pace::persecond() const {
    return paces[index];
}

bool Pace::slower() {
    if (index == 0) return false;
    --index;
    return true;
}

bool Pace::faster() {
    if (index == count - 1) return false;
    ++index;
    return true;
}

// At 400 a second, 400 / 100 runs 4 frames a pause.
int Pace::framesperpause() const {
    return persecond() > ownpace ? persecond() / ownpace : 1;
}

// At 25 a second, a frame's 40 ms less its own 10 leaves 30.
int Pace::extrawait() const {
    return persecond() < ownpace ? 1000 / persecond() - ownpause : 0;
}
