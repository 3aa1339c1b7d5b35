#include "tools/record/growingsession.h"

#include <algorithm>

#include "app/player.h"
#include "kit/headless.h"
#include "tools/record/gifwriter.h"

bool GrowingSession::add(std::string_view text, std::string& error) {
    bool ok = reader.add(text, error);
    played += text;
    const std::vector<int>& back = reader.path().backs;
    for (; backs < back.size(); ++backs) {
        // The frames from the one gone back to on were played anew: a replay past it goes back.
        int frame = back[backs];
        if (!started || frame >= kept.frame) continue;
        past.forgetafter(frame);
        if (const SceneState* before = past.nearest(frame)) kept = *before;
    }
    return ok;
}

void GrowingSession::start() {
    if (started) return;
    // The scene is placed at the first frame, when the file can no longer name another.
    kept = startstate(startscene(reader.path().scene));
    past.begin(kept);
    started = true;
}

void GrowingSession::follow(int frames) {
    start();
    // One frame further back, since the page saves a session of an odd number of frames. Where
    // no picture is wanted, the motion alone.
    int until = std::max(frames - lastframes - 1, 0);
    if (until <= kept.frame) return;
    Player replay = playerat(kept);
    replay.play(
        until - kept.frame, [](Player&) { return Turn::motion; },
        [this](const Player& p) {
            if (p.frame() % past.spacing() == 0) past.offer(p.save());
        });
    kept = replay.save();
}

Player GrowingSession::playerat(const SceneState& state) const {
    Player replay(state.first);
    replay.readsession(reader.path(), state.first);
    replay.restore(state);
    return replay;
}

bool GrowingSession::write(int frames, std::FILE* out, std::string& error) {
    if (frames < 1) {
        error = "nothing has been played yet";
        return false;
    }
    int first = std::max(frames - lastframes, 0);
    if (first < kept.frame) {
        error = "cannot go back to frame " + std::to_string(first) +
                ": the replay has run to frame " + std::to_string(kept.frame);
        return false;
    }
    follow(frames);
    // A copy runs on from the kept replay, which stays where the next GIF may start.
    Player replay = playerat(kept);
    GifWriter gif;
    if (!gif.begin(out, width, height, 2, error)) return false;
    bool ok = true;
    replay.play(
        frames - kept.frame, [](Player&) { return Turn::frame; },
        [&](const Player& p) {
            int f = p.frame() - 1;
            if (ok && f >= first && f % 2 == 0) ok = gif.add(headless_picture(), error);
        });
    return ok && gif.finish(error);
}

std::string GrowingSession::pointerfile(int frames) const {
    const PointerPath& path = reader.path();
    std::string text = sceneline(path.scene);
    PointerFileText lines;
    // Each restart goes with the step of its frame, or with a line of its own that repeats the
    // reads before it.
    FrameReads last;
    auto restarts = path.restarts.begin();
    auto restartsbefore = [&](int frame) {
        for (; restarts != path.restarts.end() && *restarts < frame; ++restarts) {
            FrameReads again = last;
            again.frame = *restarts;
            again.restart = true;
            lines.add(again, text);
        }
    };
    for (FrameReads s : path.steps) {
        if (s.frame >= frames) break;
        restartsbefore(s.frame);
        if (restarts != path.restarts.end() && *restarts == s.frame) {
            s.restart = true;
            ++restarts;
        }
        lines.add(s, text);
        last = s;
        last.restart = false;
    }
    restartsbefore(frames);
    lines.reach(frames, text);
    return text;
}

std::string GrowingSession::asplayed(int frames) const {
    const PointerPath& path = reader.path();
    // Lines handed over with their own SCENE line keep it.
    std::string text =
        played.compare(0, 6, "SCENE ") == 0 ? played : sceneline(path.scene) + played;
    if (frames - 1 <= path.lastframe) return text;
    // The pointer rested since the last line: the file still reaches the session's end.
    FrameReads last = path.steps.empty() ? FrameReads{} : path.steps.back();
    last.frame = frames - 1;
    if (!text.empty() && text.back() != '\n') text += '\n';
    return text + pointerline(last);
}
