#pragma once

#include <string>

#include "shared/pointerfile.h"

// The other back stage a link was measured with: the session's deltas deflated by zlib and
// written in the address's alphabet. Kept beside the benchmark so the choice can be measured
// again; links are made by shared/sessionlink.h.

// Each step's gap, moves and later reads one after the other, deflated.
std::string deflatedplain(const PointerPath& path);

// The same numbers as separate streams of gaps, x moves, y moves and later reads, deflated.
std::string deflatedstreams(const PointerPath& path);
