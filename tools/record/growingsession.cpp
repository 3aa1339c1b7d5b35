#include "tools/record/growingsession.h"

#include <algorithm>

#include "app/frame.h"
#include "app/pointerreplay.h"
#include "app/restart.h"
#include "app/run.h"
#include "kit/headless.h"
#include "tools/record/gifwriter.h"

bool GrowingSession::add(std::string_view text, std::string& error) {
    return reader.add(text, error);
}

void GrowingSession::runto(ReplayState& replay, int until, const std::function<void(int)>& after) {
    int from = replay.frames;
    if (until <= from) return;
    const PointerPath& path = reader.path();
    acceleration = replay.pull;
    // The scene starts over before each frame a RESTART line names.
    auto restart = [&](int f) {
        if (std::binary_search(path.restarts.begin(), path.restarts.end(), f))
            startover(replay.circles, placed);
    };
    if (after) {
        PointerScript reads = pointerreplay(path);
        // The script is asked just before each frame runs on replay.circles.
        run(
            replay.circles,
            [&](int f) {
                restart(from + f);
                return reads(from + f);
            },
            until - from, [&](int f, const Circles&) { after(from + f); });
    } else {
        // Where no picture is wanted, the motion alone.
        for (int f = from; f < until; ++f) {
            restart(f);
            FramePointer reads = readsat(path, f);
            moveframe(replay.circles, reads.first, reads.then);
        }
    }
    replay.pull = acceleration;
    replay.frames = until;
}

void GrowingSession::start() {
    if (started) return;
    // The scene is placed at the first frame, when the file can no longer name another.
    placed = startscene(reader.path().scene);
    kept = ReplayState{placed, firstacceleration, 0};
    started = true;
}

void GrowingSession::follow(int frames) {
    start();
    // One frame further back, since the page saves a session of an odd number of frames.
    runto(kept, std::max(frames - lastframes - 1, 0), nullptr);
}

bool GrowingSession::write(int frames, std::FILE* out, std::string& error) {
    if (frames < 1) {
        error = "nothing has been played yet";
        return false;
    }
    int first = std::max(frames - lastframes, 0);
    if (first < kept.frames) {
        error = "cannot go back to frame " + std::to_string(first) +
                ": the replay has run to frame " + std::to_string(kept.frames);
        return false;
    }
    follow(frames);
    // A copy runs on from the kept replay, which stays where the next GIF may start.
    ReplayState replay = kept;
    GifWriter gif;
    if (!gif.begin(out, width, height, 2, error)) return false;
    bool ok = true;
    runto(replay, frames, [&](int f) {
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
