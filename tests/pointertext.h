#pragma once

#include <string>
#include <string_view>

#include "app/player.h"
#include "app/scene.h"
#include "app/sessioncursor.h"
#include "shared/pointerfile.h"

// A whole pointer file given as text, read line by line as the recorder reads a file; errors as
// PointerFileReader::add gives them.
inline bool parsepointerpath(const std::string& text, PointerPath& out, std::string& error) {
    PointerFileReader reader;
    std::string_view rest = text;
    for (;;) {
        std::size_t end = rest.find('\n');
        if (!reader.add(rest.substr(0, end), error)) return false;
        if (end == std::string_view::npos) break;
        rest.remove_prefix(end + 1);
    }
    out = reader.path();
    return true;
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
