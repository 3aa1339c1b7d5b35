#pragma once

#include <string>

#include "shared/pointerfile.h"

// Sessions as people play them, made up but true to how the pointer reaches the toy: the kinds
// a link is measured on. Each is the same for a given length on every run.
enum class Hand {
    // A hand on a mouse: 125 Hz mouse events read at 100 frames a second, mostly steady strokes
    // from place to place with a little tremor, now and then a pause, and a restart every so
    // often.
    mouse,
    // A finger on a phone: 60 Hz touch events in coarse steps of a small screen's pixels,
    // swipes, and jumps where the finger lifts and comes down elsewhere.
    finger,
    // A pointer that came to the window and rests there.
    resting,
};

const char* handname(Hand hand);

// A session of `frames` frames played by `hand`, as the pointer file the toy records.
std::string handsession(Hand hand, int frames);

// The same, read as the recorder reads it.
PointerPath handpath(Hand hand, int frames);
