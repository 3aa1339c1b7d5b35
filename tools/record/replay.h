#pragma once

#include "app/run.h"
#include "tools/record/pointerpath.h"

// The pointer script that replays a pointer file: each frame's first reads of the pointer give
// what the file says they gave, and so do its later ones, through the kit's script of reads
// (kit/readlog.h). The path must outlive the script.
PointerScript replaying(const PointerPath& path);
