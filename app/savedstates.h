#pragma once

#include <cstddef>
#include <vector>

#include "app/scenestate.h"

// States of a running scene kept every so many frames, so that any frame since can be rebuilt
// from the nearest one before it with the motion alone, which costs a tenth of a frame a frame.
// At most `most` are kept: once that many are, every other one goes and the spacing doubles, so
// the memory stays bounded however long a session runs, and a rebuild runs at most a spacing's
// frames.
class SavedStates {
public:
    explicit SavedStates(int spacing = 256, std::size_t most = 2048);

    // Lets go of every state, and keeps `first` (the scene as frame first.frame starts), whatever
    // its frame, at the spacing first asked for.
    void begin(const SceneState& first);
    // The scene as frame state.frame starts: kept when that frame is a multiple of the spacing
    // and later than every state kept.
    void offer(const SceneState& state);
    // The kept state of the latest frame at or before `frame`; null when there is none.
    const SceneState* nearest(int frame) const;
    // Lets go of the states of frames after `frame`, which are being played anew.
    void forgetafter(int frame);
    // Lets go of the states of frames before `frame`, which are no longer kept.
    void forgetbefore(int frame);
    // The frame of the earliest state kept at or after `frame`; -1 for none.
    int firstfrom(int frame) const;

    std::size_t size() const { return states.size(); }
    int spacing() const { return every; }

private:
    int asked;
    int every;
    std::size_t most;
    // In increasing order of frame.
    std::vector<SceneState> states;
};
