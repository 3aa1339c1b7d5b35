#pragma once

#include <chrono>
#include <thread>

// Asks again every few milliseconds until the answer is yes or the time is up; on a loaded
// machine things take their time, so callers give generous limits.
template <typename Check>
bool eventually(Check check, std::chrono::milliseconds limit = std::chrono::seconds(30)) {
    auto end = std::chrono::steady_clock::now() + limit;
    for (;;) {
        if (check()) return true;
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}
