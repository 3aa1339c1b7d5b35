#pragma once

#include <functional>

#include "app/scene.h"

// Where the pointer is during one frame, in window pixels.
struct Pointer {
    int x;
    int y;
};

// A pointer script: where the pointer is during frame `frame`, asked once a frame, in order,
// just before the frame runs.
using PointerScript = std::function<Pointer(int frame)>;

// What is done after frame `frame` returned. The picture is then what the window shows during
// the frame's pause, since nothing is drawn after it.
using AfterFrame = std::function<void(int frame, const Circles& circles)>;

// What is done before frame `frame` runs, with its pointer placed: where a session starts over.
using BeforeFrame = std::function<void(int frame, Circles& circles)>;

// As many frames as run asks for, for a loop that never ends.
constexpr int endless = -1;

// Opens the toy's window: width x height, titled windowtitle, at the screen's top-left corner;
// closing it ends the process. Returns what initwindow returned, 0 when the window is up.
int openwindow();

// The frame loop: runs `frames` frames of the scene (endless: without end), counted from 0.
// Each frame the pointer goes where `pointer` says (an empty script leaves it to the window),
// `before`, if any, may change the circles, frame() runs, and `after`, if any, sees them.
void run(Circles& circles, const PointerScript& pointer, int frames, const AfterFrame& after,
         const BeforeFrame& before = nullptr);
