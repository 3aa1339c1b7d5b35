#pragma once

#include <functional>
#include <utility>

// The player's keys, decoded here and nowhere else, and taken between frames, never within one:
// R starts the scene over, Space pauses and goes on, the right arrow or '.' runs one frame while
// paused, and Esc closes the window as its close button does. Any other key does nothing.
class Controls {
public:
    // What one key asks for.
    enum class Ask { nothing, restart, pause, step, close };

    // What the next frame is.
    enum class Next { frame, restart };

    // Takes the next key (waiting in getch if none waits) and says what it asks for; Space
    // pauses or goes on as it is taken.
    Ask take();

    // The window's way: takes the keys pressed since the last frame and returns once the next
    // frame may run. While paused it waits in getch, which costs nothing while it waits; R while
    // paused starts over and shows the new start as one frame. Esc ends the process and never
    // returns.
    Next between();

    // After a replay's last frame: holds it, waiting in getch, until R starts the replay over
    // (and plays it, not paused); Esc closes the window.
    Next atend();

    // Whether Space paused the player; the page shows it beside its buttons. The page's
    // requests make it go on.
    bool paused() const { return still; }
    void goon() { still = false; }

    // Called each time a key pauses or goes on, while the keys are taken: for a window that
    // tells its state.
    void watch(std::function<void()> changed) { onchange = std::move(changed); }

private:
    bool still = false;
    std::function<void()> onchange;
};
