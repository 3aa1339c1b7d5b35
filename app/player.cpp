#include "app/player.h"

#include <algorithm>

#include "app/sessionlog.h"
#include "kit/pointer.h"

namespace {

// How far back a live session reaches: an hour of play. Past it the oldest frames go, a few
// minutes' worth at a time.
constexpr int livepast = 360000;
constexpr int letgoby = 36000;

bool samereads(const FrameReads& s, FramePointer r) {
    return s.x == r.first.x && s.y == r.first.y && s.x2 == r.then.x && s.y2 == r.then.y;
}

}  // namespace

Player::Player(const Circles& placed) : Player(startstate(placed)) {}

Player::Player(const SceneState& state) : scene(state) {
    restorestate(scene, state);
}

void Player::readlive(const Circles& placed) {
    fromfile = false;
    restorestate(scene, startstate(placed));
    if (keeping) startpast();
}

void Player::readsession(const PointerPath& path, const Circles& placed) {
    fromfile = true;
    cursor = SessionCursor(path);
    restorestate(scene, startstate(placed));
    if (keeping) startpast();
}

void Player::goonlive() {
    fromfile = false;
    if (keeping) startpast();
}

void Player::restart() {
    if (fromfile) {
        cursor.seek(0);
        scene.frame = 0;
        return;
    }
    startover(scene);
    sessionlog::noterestart();
    std::vector<int>& restarts = own.restarts;
    if (keeping && (restarts.empty() || restarts.back() != scene.frame))
        restarts.push_back(scene.frame);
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

void Player::ran(Turn turn, FramePointer reads) {
    int f = scene.frame;
    pictured = turn == Turn::frame;
    if (!fromfile) {
        if (turn == Turn::frame) {
            kit::Reads r = kit::lastreads();
            reads = FramePointer{{r.x, r.y}, {r.x2, r.y2}};
        } else {
            // No delay ended the frame, so the record hears of it here.
            sessionlog::noteframe(
                FrameReads{f, reads.first.x, reads.first.y, reads.then.x, reads.then.y});
        }
        if (keeping) {
            std::vector<FrameReads>& steps = own.steps;
            FrameReads before = steps.empty() ? FrameReads{} : steps.back();
            if (!samereads(before, reads))
                steps.push_back(
                    FrameReads{f, reads.first.x, reads.first.y, reads.then.x, reads.then.y});
            own.lastframe = f;
        }
    }
    ++scene.frame;
    ++count;
    if (!keeping) return;
    if (scene.frame % saved.spacing() == 0) saved.offer(savestate(scene));
    if (!fromfile) letoldgo();
}

void Player::keeppast() {
    keeping = true;
    startpast();
}

void Player::startpast() {
    saved.begin(savestate(scene));
    own = PointerPath{};
    // Room for all the reads kept at once, taken up only as frames come: a vector that grew by
    // doubling would leave its old copies in the heap.
    if (!fromfile) own.steps.reserve(livepast + letgoby + 2);
    floor = scene.frame;
}

void Player::letoldgo() {
    if (scene.frame - floor <= livepast + letgoby) return;
    int from = saved.firstfrom(scene.frame - livepast);
    if (from <= floor) return;
    saved.forgetbefore(from);
    // The step that holds at the new first frame stays, and those before it go.
    std::vector<FrameReads>& steps = own.steps;
    auto after = std::upper_bound(steps.begin(), steps.end(), from,
                                  [](int f, const FrameReads& s) { return f < s.frame; });
    if (after != steps.begin()) steps.erase(steps.begin(), after - 1);
    std::vector<int>& restarts = own.restarts;
    restarts.erase(restarts.begin(), std::lower_bound(restarts.begin(), restarts.end(), from));
    floor = from;
}

int Player::earliest() const {
    return fromfile ? 0 : floor;
}

int Player::latest() const {
    if (!fromfile) return scene.frame - 1;
    return std::max(cursor.session().lastframe, scene.frame - 1);
}

bool Player::seek(int frame) {
    if (!keeping || frame < earliest() || frame > latest()) return false;
    const SceneState* from = saved.nearest(frame);
    if (!from) return false;
    restorestate(scene, *from);
    SessionCursor at(reads());
    at.seek(scene.frame);
    // The motion alone up to the frame, saving states on the way for the next jump.
    SessionCursor::Frame f = at.next();
    while (scene.frame < frame) {
        if (f.restart) startover(scene);
        moveframe(scene.circles, f.reads.first, f.reads.then);
        ++scene.frame;
        saved.offer(savestate(scene));
        f = at.next();
    }
    if (f.restart) startover(scene);
    drawframe(scene.circles, f.reads.first);
    pictured = true;
    moveframe(scene.circles, f.reads.first, f.reads.then);
    ++scene.frame;
    if (fromfile) {
        cursor.seek(scene.frame);
        return true;
    }
    // Live, what came after the frame is played anew from here, and the record says so.
    std::vector<FrameReads>& steps = own.steps;
    steps.erase(std::upper_bound(steps.begin(), steps.end(), frame,
                                 [](int n, const FrameReads& s) { return n < s.frame; }),
                steps.end());
    std::vector<int>& restarts = own.restarts;
    restarts.erase(std::upper_bound(restarts.begin(), restarts.end(), frame), restarts.end());
    own.lastframe = frame;
    saved.forgetafter(scene.frame);
    FrameReads back{frame,          f.reads.first.x, f.reads.first.y,
                    f.reads.then.x, f.reads.then.y,  f.restart && frame > 0};
    back.back = true;
    sessionlog::noteframe(back);
    return true;
}

SceneState Player::save() const {
    return savestate(scene);
}

void Player::restore(const SceneState& state) {
    restorestate(scene, state);
    if (fromfile) cursor.seek(state.frame);
}
