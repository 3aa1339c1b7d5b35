/*
 * Keeps one status line up to date by writing over it with carriage returns. Progress::done drops
 * calls that come too soon after the last drawing, and otherwise prints progressline's text and
 * remembers its length, which the next drawing and finish need to blank it out.
 */
#include "tools/record/progress.h"

#include <cmath>
#include <cstdint>

namespace {

constexpr auto every = std::chrono::milliseconds(100);

std::string timeleft(double seconds) {
    // Rounded up, so the line never says 0 s while work remains; capped far beyond any run.
    long long s = seconds < 1e9 ? static_cast<long long>(std::ceil(seconds)) : 1000000000LL;
    // 125 seconds give "2 min 5 s left", 3725 give "1 h 2 min left".
    if (s < 60) return std::to_string(s) + " s left";
    if (s < 3600) return std::to_string(s / 60) + " min " + std::to_string(s % 60) + " s left";
    return std::to_string(s / 3600) + " h " + std::to_string(s % 3600 / 60) + " min left";
}

}  // namespace

std::string progressline(int done, int total, double elapsed) {
    // Multiplied in 64 bits, since done * 100 would overflow an int beyond about 21 million
    // frames.
    int percent = total > 0 ? static_cast<int>(std::int64_t{done} * 100 / total) : 100;
    std::string line = std::to_string(percent) + "%, frame " + std::to_string(done) + " of " +
                       std::to_string(total);
    if (done > 0 && done < total && elapsed >= 0)
        line += ", " + timeleft(elapsed / done * (total - done));
    return line;
}

Progress::Progress(int total, std::FILE* out, std::function<Clock::time_point()> now)
    : total(total), out(out), now(std::move(now)) {
    // The parameter `now` hides the member and has been moved from, so the call must go through
    // `this`.
    start = drawn = this->now();
}

void Progress::done(int frames) {
    Clock::time_point t = now();
    if (t - drawn < every) return;
    drawn = t;
    std::string line =
        progressline(frames, total, std::chrono::duration<double>(t - start).count());
    // A shorter line than the last one also covers what is left of it.
    std::string padding(shown > line.size() ? shown - line.size() : 0, ' ');
    std::fprintf(out, "\r%s%s", line.c_str(), padding.c_str());
    std::fflush(out);
    shown = line.size();
}

void Progress::finish() {
    if (!shown) return;
    std::fprintf(out, "\r%s\r", std::string(shown, ' ').c_str());
    std::fflush(out);
    shown = 0;
}
