#pragma once

#include <vector>

#include "app/run.h"
#include "app/scene.h"

// Starting the scene over: the circles back to their first placement, from a copy kept at the
// start (rand is not called again), and the pull back to its first value, (0, 500).
void startover(Circles& circles, const Circles& first);

// For run: starts the scene over before each frame in `frames` (increasing), as a pointer
// file's RESTART lines say. `frames` must outlive the result.
BeforeFrame restartsat(const std::vector<int>& frames, const Circles& first);
