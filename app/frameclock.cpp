#include "app/frameclock.h"

#include <cmath>

int FrameClock::due(double now, int persecond) {
    if (!std::isfinite(now) || persecond <= 0) return 0;
    if (!started || now - last >= asleep) {
        // The first look, or the first after a long gap: a frame at once, and the next a frame's
        // length later.
        started = true;
        pace = persecond;
        last = now;
        origin = now;
        counted = 1;
        return 1;
    }
    if (now < last) return 0;
    if (persecond != pace) {
        pace = persecond;
        origin = now;
        counted = 1;
    }
    last = now;
    double length = 1000.0 / pace;
    int most = pace > 100 ? catchup * pace / 100 : catchup;
    // A look of the timer runs every frame of its interval; only its lateness beyond that is
    // a stall's.
    if (ticking) most += static_cast<int>(std::ceil(tick / length));
    // A hair of slack, so that a look that falls on a frame's time, give or take the rounding of
    // the times it was reached from, counts that frame.
    double reached = std::floor((now - origin) / length + 1e-9) + 1;
    long long owed = static_cast<long long>(reached) - counted;
    if (owed > most) {
        // The stall's time beyond the few frames caught up is dropped, its phase kept.
        origin += static_cast<double>(owed - most) * length;
        owed = most;
    }
    counted += owed;
    return static_cast<int>(owed);
}

int FrameClock::next(double now, bool changed, bool heard) {
    // A time that is no number asks for the screen's frames, the safe side.
    if (!std::isfinite(now)) {
        ticking = false;
        return 0;
    }
    if (changed || heard || !asked || now < stirred) stirred = now;
    asked = true;
    ticking = now - stirred >= settle;
    return ticking ? tick : 0;
}
