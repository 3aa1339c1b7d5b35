#pragma once

#include <chrono>
#include <cstdio>
#include <functional>
#include <string>

// The progress line a long run shows on a terminal: how far it is and how long it has left,
// redrawn in place at most ten times a second, so a fast run spends nothing on it; a run done
// within a tenth of a second shows none. Cleared when the run ends or is cut short.
class Progress {
public:
    using Clock = std::chrono::steady_clock;
    // `now` stands in for the clock in tests.
    Progress(int total, std::FILE* out, std::function<Clock::time_point()> now = Clock::now);
    ~Progress() { finish(); }
    Progress(const Progress&) = delete;
    Progress& operator=(const Progress&) = delete;
    // `frames` of the total are done.
    void done(int frames);
    // Clears the line, if one is shown.
    void finish();

private:
    int total;
    std::FILE* out;
    std::function<Clock::time_point()> now;
    Clock::time_point start;
    Clock::time_point drawn;
    std::size_t shown = 0;
};

// The line for `done` of `total` frames after `elapsed` seconds, as "42%, frame 252 of 600,
// 3 s left": the percentage rounded down, the time left at the pace so far rounded up.
std::string progressline(int done, int total, double elapsed);
