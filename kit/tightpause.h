#pragma once

#include <chrono>

namespace kit {

// Sleeps until ms milliseconds after from, as close to that moment as the kernel allows: the
// desktop windows' pause.
void tightpause(int ms, std::chrono::steady_clock::time_point from);

}  // namespace kit
