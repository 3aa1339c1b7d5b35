#pragma once

#include <vector>

#include "kit/readlog.h"

// The hand-over of the page's play between its two programs. A page that may run threaded starts
// the one-thread program first, since it shows a frame long before the threaded program has its
// workers up, on a canvas laid over the threaded program's. As the threaded program's window
// opens, it takes over: it stops the other at its pause and takes the reads the other made frame
// by frame (kit_web_handover, which the program gives), replays them without pausing so it stands
// at the very frame the other showed last, and only then takes the other's pointer, listens
// itself, pauses, and lets the canvas on top go. The page's side is kit/web/handover.js.
namespace kit::web {

// The one-thread program's side: whether the threaded program has taken over, and the end of
// this program once it has. stopforgood gives the page's thread back and never returns.
bool takenover();
void stopforgood();

// The threaded program's side. As its window opens (off the page's thread), for a picture of
// width x height: takes over from the one-thread program the page started, if there is one.
void takeover(int width, int height);
// What takeover took: the other program's reads of each frame whose reads changed, from frame 0,
// and the frames it ended (0: nothing to replay). The program gives the replayed frames these
// reads itself (kit::givereads).
void taken(std::vector<Reads>& reads, int& frames);
// Once this program's canvas is open (kit::web::opencanvas): with nothing to replay, this program
// listens to the pointer from now on and its canvas is the one seen.
void opened();
// At each pause, with the frames ended so far: true while the replay lasts, so the next frame
// follows at once. After the last, this program goes live as opened does, and it returns false.
bool replaying(int frame);

}  // namespace kit::web
