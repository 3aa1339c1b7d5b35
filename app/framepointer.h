#pragma once

// Where the pointer is during one frame, in window pixels.
struct Pointer {
    int x;
    int y;
};

// What one frame's reads of the pointer give.
struct FramePointer {
    Pointer first;  // the frame's first mousex and mousey: circle 0
    Pointer then;   // its later ones: the pull
};
