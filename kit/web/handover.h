#pragma once

// The hand-over of a session between the page's two programs. A page that may run threaded starts
// the one-thread program first, since it shows a frame long before the threaded program has its
// workers up, on a canvas laid over the threaded program's. As the threaded program's window
// opens, it takes the session over: it stops the other at its pause and takes the reads the
// other made frame by frame, replays them without pausing so it stands at the very frame the
// other showed last, and only then takes the other's pointer, listens itself, pauses, and lets
// the canvas on top go. The page's side is kit/web/handover.js.
namespace kit::web {

// The one-thread program's side: whether the threaded program has taken the session over, and
// the end of this program once it has. stopforgood gives the page's thread back and never
// returns.
bool takenover();
void stopforgood();

// The threaded program's side. As its window opens (off the page's thread), for a picture of
// width x height: takes the session over from the one-thread program the page started, if there
// is one, and places the pointer for the first frame of the replay.
void takesession(int width, int height);
// Once this program's canvas is open (kit::web::opencanvas): with nothing to replay, this program
// listens to the pointer from now on and its canvas is the one seen.
void opened();
// At each pause, with the frames ended so far: places the pointer for the next frame of the
// replay and returns true while it lasts, so that frame follows at once. After the last, this
// program goes live as opened does, and it returns false.
bool replaying(int frame);

}  // namespace kit::web
