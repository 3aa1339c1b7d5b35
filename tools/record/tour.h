#pragma once

#include "tools/record/pointerpath.h"

// The pointer path used without --pointer, one step a frame for `frames` frames: the pointer
// comes in from the left edge towards the centre, then circles it slowly, so the pull turns
// round and round and the circles swirl along the walls instead of settling in one corner.
PointerPath tourpath(int frames);
