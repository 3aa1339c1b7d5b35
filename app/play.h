#pragma once

#include <functional>
#include <string>

#include "app/controls.h"
#include "app/player.h"
#include "app/scene.h"
#include "shared/pointerfile.h"

// The window's keys before a frame (app/controls.h): a restart starts the player over, a move in
// time shows the frame it reaches (for a player that keeps its past), and the pace sets how long
// the wait between frames is and which frames run for their motion alone. At a replay's end it
// holds the last frame until a key asks for more. `moved`, if any, is told of each frame a move
// in time showed.
Turn takekeys(Controls& controls, Player& player, const std::function<void()>& moved = nullptr);

// The toy as a player has it: the frame loop without end, with the keys taken between frames,
// its past kept so that it can go back and play on from there. Ends only with the process.
[[noreturn]] void play(const Circles& placed);

// A recorded session in the window, at the toy's own pace: each frame reads what the file says
// it read, whatever the live pointer does, and starts over where the file does, frame for frame
// as the recorder replays it. The same keys work: R starts the replay over from its first
// frame, and Home, End, Page Up and Page Down move through it. After the last frame the window
// holds it until R, a move back or a close. The window's title names the file (`name`) and says
// whether it plays, is paused or has ended.
[[noreturn]] void playback(const PointerPath& path, const std::string& name);
