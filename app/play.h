#pragma once

#include "app/controls.h"
#include "app/run.h"
#include "app/scene.h"
#include "shared/pointerfile.h"

// For run: the keys taken before each frame; a restart puts the circles back to `first` and goes
// into the kit's record of reads, so a recording replays it.
BeforeFrame takekeys(Controls& controls, const Circles& first);

// The toy as a player has it: the frame loop without end, with the keys (app/controls.h) taken
// between frames. Ends only with the process.
void play(Circles& circles);

// A recorded session in the window, at the toy's own pace: each frame reads what the file says
// it read, whatever the live pointer does, and starts over where the file does, frame for frame
// as the recorder replays it. The same keys work: R starts the replay over from its first
// frame. After the last frame the window holds it until R or a close.
[[noreturn]] void playback(const PointerPath& path);
