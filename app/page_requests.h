#pragma once

#include "shared/pointerfile.h"

// What the page (web/index.html) asks of its program, and what the program tells it back. The
// page's script asks (page_requests.cpp: page_watch_*, page_handback); the program takes the
// request between frames, at the next screen frame.
struct PageRequest {
    enum class Kind { none, watch, handback, seek };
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
    // The pace, in frames a second.
    int pace = 100;
};
void tellpage(const PageState& state);
