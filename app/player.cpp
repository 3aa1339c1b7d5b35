#include "app/player.h"

#include "app/sessionlog.h"
#include "kit/pointer.h"

Player::Player(const Circles& placed) : Player(startstate(placed)) {}

Player::Player(const SceneState& state) : scene(state) {
    restorestate(scene, state);
}

void Player::readlive(const Circles& placed) {
    fromfile = false;
    restorestate(scene, startstate(placed));
}

void Player::readsession(const PointerPath& path, const Circles& placed) {
    fromfile = true;
    cursor = SessionCursor(path);
    restorestate(scene, startstate(placed));
}

void Player::restart() {
    if (fromfile) {
        cursor.seek(0);
        scene.frame = 0;
        return;
    }
    startover(scene);
    sessionlog::noterestart();
}

FramePointer Player::nextreads() {
    if (fromfile) {
        SessionCursor::Frame f = cursor.next();
        if (f.restart) startover(scene);
        return f.reads;
    }
    // Live, a frame whose motion alone is played reads where the pointer stands.
    Pointer at{0, 0};
    kit::placedpointer(at.x, at.y);
    return FramePointer{at, at};
}

SceneState Player::save() const {
    return savestate(scene);
}

void Player::restore(const SceneState& state) {
    restorestate(scene, state);
    if (fromfile) cursor.seek(state.frame);
}
