#pragma once

#include "shared/pointerfile.h"

// The page's program's side of the hand-over between the page's two programs
// (kit/web/handover.h): the one-thread program gives its session's reads so far
// (kit_web_handover), and the threaded program, taking over, replays them to the very frame the
// other showed last before it plays live.

// The session the threaded program took over, as a path of its reads whose last frame is the
// last the other program ended. False, and `path` left as it was, when there is nothing to
// replay (a one-thread program, or one that took over nothing).
bool takehanded(PointerPath& path);
