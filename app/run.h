#pragma once

#include <functional>

#include "app/framepointer.h"
#include "app/player.h"
#include "app/scene.h"

// A pointer script: where the pointer is during frame `frame`, asked once a frame, in order,
// just before the frame runs.
using PointerScript = std::function<Pointer(int frame)>;

// What is done after frame `frame` returned. The picture is then what the window shows during
// the frame's pause, since nothing is drawn after it.
using AfterFrame = std::function<void(int frame, const Circles& circles)>;

// What is done before each frame runs, with its pointer placed: the keys, say.
using BeforeFrame = std::function<void(Player& player)>;

// Opens the toy's window: width x height, titled windowtitle, at the screen's top-left corner;
// closing it ends the process. Returns what initwindow returned, 0 when the window is up.
int openwindow();

// The player in its plainest use, for the tests, the benchmarks and the icon: `frames` frames
// (endless: without end) of the scene `circles` as it stands, under the pull as it stands,
// counted from 0, live. Each frame the pointer goes where `pointer` says (an empty script leaves
// it to the window), `before`, if any, runs, the frame runs and `after`, if any, sees its
// circles; `circles` becomes the last frame's at the end.
void run(Circles& circles, const PointerScript& pointer, int frames, const AfterFrame& after,
         const BeforeFrame& before = nullptr);
