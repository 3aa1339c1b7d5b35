/*
 * Saves, restores and restarts a scene together with the process-wide pull.
 */
#include "app/scenestate.h"

#include "physics/circle.h"

SceneState startstate(const Circles& placed) {
    return SceneState{placed, firstacceleration, 0, placed};
}

SceneState savestate(const SceneState& running) {
    SceneState saved = running;
    // While the scene runs, its own pull field may be out of date.
    saved.pull = acceleration;
    return saved;
}

void restorestate(SceneState& running, const SceneState& saved) {
    running = saved;
    acceleration = saved.pull;
}

void startover(SceneState& running) {
    running.circles = running.first;
    acceleration = firstacceleration;
}
