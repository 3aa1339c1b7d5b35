#pragma once

#include <string>

#include "app/controls.h"
#include "app/player.h"
#include "app/scene.h"
#include "shared/pointerfile.h"

// The window's keys before a frame (app/controls.h): a restart starts the player over.
Turn takekeys(Controls& controls, Player& player);

// The toy as a player has it: the frame loop without end, with the keys taken between frames.
// Ends only with the process.
[[noreturn]] void play(const Circles& placed);

// A recorded session in the window, at the toy's own pace: each frame reads what the file says
// it read, whatever the live pointer does, and starts over where the file does, frame for frame
// as the recorder replays it. The same keys work: R starts the replay over from its first
// frame. After the last frame the window holds it until R or a close. The window's title names
// the file (`name`) and says whether it plays, is paused or has ended.
[[noreturn]] void playback(const PointerPath& path, const std::string& name);
