#pragma once

#include "app/scene.h"

// The whole of a scene as it runs, as one value: what a copy needs to go on frame for frame as
// the scene would, and what a restart needs to start it over. While a scene runs its pull is the
// process-wide acceleration, which the circles fall under; `pull` holds it only in a saved state.
struct SceneState {
    Circles circles;
    Vector pull;
    // The frames the scene has run: the number of the next frame.
    int frame = 0;
    // The placement a restart goes back to (rand is not called again).
    Circles first;
};

// A scene placed as `placed` before its first frame, under the first pull, (0, 500).
SceneState startstate(const Circles& placed);

// The running scene saved, with the pull as it stands.
SceneState savestate(const SceneState& running);
// The running scene put back to a saved one, the process-wide pull with it.
void restorestate(SceneState& running, const SceneState& saved);

// The running scene started over: its circles back to their first placement and the pull to its
// first value; the frames go on being counted.
void startover(SceneState& running);
