#pragma once

#include <functional>
#include <utility>

#include "app/pace.h"

// The player's keys, decoded here and nowhere else, and taken between frames, never within one:
// R starts the scene over, Space pauses and goes on, the right arrow or '.' runs one frame while
// paused and the left arrow or ',' goes back one, '-' slows the pace and '+' or '=' quickens it,
// Home and End go to the first and the last frame and Page Up and Page Down a second back and on,
// and Esc closes the window as its close button does. Any other key does nothing.
class Controls {
public:
    // What one key asks for.
    enum class Ask {
        nothing,
        restart,
        pause,
        step,
        close,
        back,
        slower,
        faster,
        first,
        last,
        earlier,
        later
    };

    // What comes before the next frame: the frame itself, a start over, or a move in the
    // session's time (one frame back, to its first or last frame, or a second either way).
    enum class Next { frame, restart, back, first, last, earlier, later };

    // The frames a second of the session holds, which Page Up and Page Down move by.
    static constexpr int second = 100;

    // Takes the next key (waiting in getch if none waits) and says what it asks for; Space
    // pauses or goes on, and '-' and '+' change the pace, as they are taken.
    Ask take();

    // The window's way: takes the keys pressed since the last frame and returns once the next
    // frame may run, or the player is to move in time. While paused it waits in getch, which
    // costs nothing while it waits; R while paused starts over and shows the new start as one
    // frame, and the left arrow goes back one. Esc ends the process and never returns.
    Next between();

    // After a replay's last frame: holds it, waiting in getch, until R starts the replay over
    // (and plays it, not paused) or a key moves back in time; Esc closes the window.
    Next atend();

    // Whether Space paused the player; the page shows it beside its buttons. The page's
    // requests make it go on.
    bool paused() const { return still; }
    void goon() { still = false; }
    void hold() { still = true; }

    // Called each time a key pauses or goes on, while the keys are taken: for a window that
    // tells its state.
    void watch(std::function<void()> changed) { onchange = std::move(changed); }
    // How fast the frames come, as '-' and '+' set it.
    const Pace& pace() const { return speed; }

private:
    bool still = false;
    std::function<void()> onchange;
    Pace speed;
    // A move in time taken with a start over before it, for the call after.
    Next held = Next::frame;
};
