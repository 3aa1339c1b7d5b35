#pragma once

#include "shared/pointerfile.h"

// What the page (web/index.html) asks of its program, and what the program tells it back. The
// page's script asks (page_requests.cpp: page_watch_*, page_handback, page_seek, page_begin);
// the program takes the request between frames, at the next screen frame.
struct PageRequest {
    enum class Kind { none, watch, handback, seek, begin };
    Kind kind = Kind::none;
    // The session to watch, read whole.
    PointerPath path;
    // The frame of the session to show (the timeline moved).
    int frame = 0;
};

// The request the page made last, if any, taken.
bool takepagerequest(PageRequest& out);

// What the program is doing, for the page's controls and its line under the picture.
struct PageState {
    bool paused = false;
    bool watching = false;
    // A watched file has ended and its last frame holds.
    bool ended = false;
    // The live toy's first frame holds until the pointer comes or the player starts it.
    bool waiting = false;
    // While watching: the whole seconds played and the time of the file's last frame in
    // seconds, rounded up, so the seconds played reach it at that frame.
    int second = 0, seconds = 0;
    // The pace, in frames a second.
    int pace = 100;
};
void tellpage(const PageState& state);
