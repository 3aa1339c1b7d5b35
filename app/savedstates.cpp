/*
 * Keeps scene states in one vector sorted by frame, which the lookups and the trims search by
 * bisection. New states go only at the end, so frames to be played anew must be dropped with
 * forgetafter before they are offered again, or offer passes them over.
 */
#include "app/savedstates.h"

#include <algorithm>

namespace {

bool before(const SceneState& s, int frame) {
    return s.frame < frame;
}

}  // namespace

SavedStates::SavedStates(int spacing, std::size_t most)
    : asked(spacing < 1 ? 1 : spacing), every(asked), most(most < 2 ? 2 : most) {}

void SavedStates::begin(const SceneState& first) {
    every = asked;
    // The room for every state at once, taken up only as they come.
    states.clear();
    states.reserve(most);
    states.push_back(first);
}

void SavedStates::offer(const SceneState& state) {
    if (state.frame % every != 0) return;
    if (!states.empty() && states.back().frame >= state.frame) return;
    if (states.size() >= most) {
        // Every other one goes, but the first, whatever its frame; the rest are then twice as
        // far apart.
        every *= 2;
        auto kept = std::remove_if(states.begin() + 1, states.end(),
                                   [this](const SceneState& s) { return s.frame % every != 0; });
        states.erase(kept, states.end());
        // The frame fitted the old spacing but may not fit the doubled one: with spacing 256 and
        // room for 3, states 0, 256 and 512 thin to 0 and 512, and 768 is not kept.
        if (state.frame % every != 0) return;
    }
    states.push_back(state);
}

const SceneState* SavedStates::nearest(int frame) const {
    auto after = std::upper_bound(states.begin(), states.end(), frame,
                                  [](int f, const SceneState& s) { return f < s.frame; });
    // The search gives the first state past the frame: with states 0 and 256, frame 255 gives 0
    // and frame 256 gives 256.
    if (after == states.begin()) return nullptr;
    return &*(after - 1);
}

void SavedStates::forgetafter(int frame) {
    states.erase(std::upper_bound(states.begin(), states.end(), frame,
                                  [](int f, const SceneState& s) { return f < s.frame; }),
                 states.end());
}

void SavedStates::forgetbefore(int frame) {
    states.erase(states.begin(), std::lower_bound(states.begin(), states.end(), frame, before));
}

int SavedStates::firstfrom(int frame) const {
    auto at = std::lower_bound(states.begin(), states.end(), frame, before);
    return at == states.end() ? -1 : at->frame;
}
