#pragma once

#include <climits>
#include <string>
#include <string_view>

#include "app/player.h"
#include "app/scene.h"
#include "app/sessioncursor.h"
#include "shared/pointerfile.h"

// A whole pointer file given as text, read as the recorder reads a file for the longest run
// (--frames 2147483647), so a file with no frame is read too; every error names its line.
inline bool parsepointerpath(const std::string& text, PointerPath& out, std::string& error) {
    return readpointertext(text, INT_MAX, out, error);
}

// Where the pointer is at the start of frame `frame`: readsat's first reads.
inline Pointer pointerat(const PointerPath& path, int frame) {
    return readsat(path, frame).first;
}

// Replays the first `frames` frames of the session in `path` as the recorder does, in the scene
// `placed`, whole frames drawn on the kit; `circles` ends as the last frame left them, and
// after, if any, sees each frame's number and circles.
template <class After>
void replayframes(const PointerPath& path, Circles& circles, int frames, After&& after) {
    Player player(circles);
    player.readsession(path, circles);
    int f = 0;
    player.play(
        frames, [](Player&) { return Turn::frame; },
        [&](const Player& p) { after(f++, p.circles()); });
    circles = player.circles();
}
inline void replayframes(const PointerPath& path, Circles& circles, int frames) {
    replayframes(path, circles, frames, [](int, const Circles&) {});
}
