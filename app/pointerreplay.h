#pragma once

#include "app/run.h"
#include "shared/pointerfile.h"

// What frame `frame`'s reads of the pointer give: those of the last step at or before it, or
// 0, 0 (a pointer that has not moved yet) before the first step.
struct FramePointer {
    Pointer first;  // the frame's first mousex and mousey
    Pointer then;   // its later ones
};
FramePointer readsat(const PointerPath& path, int frame);

// The pointer script that replays a pointer file: each frame's first reads of the pointer give
// what the file says they gave, and so do its later ones, through the kit's script of reads
// (kit/readlog.h). The path must outlive the script.
PointerScript pointerreplay(const PointerPath& path);
