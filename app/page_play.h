#pragma once

// The page's program (web/index.html): the toy under the page's pointer and keys, with the save
// recording it, and the session files the page hands it to watch. The browser calls it once a
// screen frame, as long as the page is open and shown; it runs the frames due then.
//
// Keys, taken between frames, whatever is played: R restarts (a watched file: from its start),
// Space pauses and goes on, the right arrow or '.' runs one frame while paused; the page's
// buttons press the same keys. A watched file plays at the toy's pace, its reads in place of the
// pointer's, the save keeping what was played before it; at its end its last frame holds until a
// click or a key other than R, and then the live toy starts afresh under the pointer, the save
// recording from there.
void playpage();
