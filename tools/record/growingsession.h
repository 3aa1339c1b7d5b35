#pragma once

#include <cstdio>
#include <string>
#include <string_view>

#include "app/player.h"
#include "app/savedstates.h"
#include "app/scene.h"
#include "app/scenestate.h"
#include "shared/pointerfile.h"

// A session as its pointer file grows, and what it saves as: the pointer file as it was played,
// and the GIF of its last frames, made by replaying that file from the start. The toy is
// deterministic, so its scene and its pointer reads describe a session wholly, and the replay
// shows the very frames the recorder's replay of the same file shows. A replay kept `lastframes`
// behind the session's end follows it as the file grows, so a GIF costs the same however long
// the session has run. A session that goes back (a BACK line) past where the replay stands
// takes the replay back to the nearest state it saved before that frame. Runs the scene on the
// headless kit, whose window must be open.
class GrowingSession {
public:
    explicit GrowingSession(int lastframes) : lastframes(lastframes) {}

    // The next piece of the session's pointer file; lines may be split across pieces. False
    // with the reader's error on a line that is not a pointer file's.
    bool add(std::string_view text, std::string& error);
    // Runs the kept replay up to `frames` - lastframes - 1, the earliest frame a GIF of a session
    // of `frames` or `frames` - 1 frames starts from.
    void follow(int frames);
    // The pointer file of the first `frames` frames of the session, which the recorder replays to
    // exactly those frames: its SCENE line, a line for each frame whose reads changed, a RESTART
    // line before each frame the scene started over at, and one for the last frame when the
    // pointer rested. What a going back replaced is left out (a link holds this).
    std::string pointerfile(int frames) const;
    // The session's pointer file as it was played, which the page saves: its SCENE line and the
    // lines handed over, BACK lines and all, as the toy's recording writes them, and a line for
    // frame `frames` - 1 with the last reads where the lines stop before it. Its replay ends on
    // the session's frame `frames` - 1 when the lines name no later frame.
    std::string asplayed(int frames) const;
    // Writes the GIF of the last lastframes of a session of `frames` frames, as the recorder's
    // GIF of the whole file shows them: the frames counted from 0 that are even, 2/100 s each,
    // looping. False with the reason when frames is not positive, the GIF would start before
    // where the kept replay has run to, or the writing failed.
    bool write(int frames, std::FILE* out, std::string& error);

private:
    void start();
    // A player of the session's file at a kept state.
    Player playerat(const SceneState& state) const;

    int lastframes;
    // Read as every pointer file is, to the file's end.
    PointerFileStream reader;
    // The lines handed over, as they came.
    std::string played;
    bool started = false;
    // The replay kept behind the session, between its frames.
    SceneState kept = startstate(makecircles());
    // States the replay passed, for a session that goes back before it; the BACK lines seen.
    SavedStates past{8192, 256};
    std::size_t backs = 0;
};
