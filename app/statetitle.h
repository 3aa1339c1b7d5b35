#pragma once

#include <string>

// The window's title as it tells what the player is doing, since the picture itself must stay
// as the recorder makes it: the toy's own title while it plays live, with a suffix while paused,
// replaying a session or holding a replay's last frame.
class StateTitle {
public:
    // Replaying the session of this file (its name alone is shown); empty: playing live.
    explicit StateTitle(std::string replaying = {});

    // The title for the player's state.
    std::string text(bool paused, bool ended) const;
    // Gives the window that title, when it is not the one it has.
    void show(bool paused, bool ended);

private:
    std::string file;
    std::string shown;
};
