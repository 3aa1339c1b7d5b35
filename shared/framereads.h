#pragma once

// One frame's reads of the pointer, as a pointer file holds them and the kit records them:
// x, y what the frame's first mousex and mousey returned, x2, y2 what its later ones did. The toy
// reads each twice a frame (circle 0, then the pull) and a hand may move between; a frame that
// read an axis once has x2 == x or y2 == y. Frames count from 0.
struct FrameReads {
    int frame = 0;
    int x = 0, y = 0, x2 = 0, y2 = 0;
    // The program started its scene over just before this frame (a pointer file's RESTART line).
    bool restart = false;
    // The session went back to this frame (a pointer file's BACK line): it and every later frame
    // are played anew, and what was played of them before no longer counts.
    bool back = false;
};
