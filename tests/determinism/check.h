#pragma once

#include <string>
#include <vector>

#include "tests/determinism/run.h"

// Each way the run differs from the stored figures, as a line naming the frame and the figure;
// empty when it agrees bit for bit.
std::vector<std::string> determinismfaults(const DeterminismRun& run);

// The same for a run with the keys of the determinism test's restarts, pauses and steps, against
// the figures stored for it.
std::vector<std::string> keyeddeterminismfaults(const DeterminismRun& run);

// The run's figures, in the form expected.h stores them.
std::string determinismfigures(const DeterminismRun& run);
