#pragma once

#include "app/framepointer.h"

// The pointer used without --pointer: it comes in from the left edge towards the centre, then
// circles it slowly, so the pull turns round and round and the circles swirl along the walls
// instead of settling in one corner. Computed for each frame as it comes, so a run of any
// length needs no memory for it.
Pointer tourpointer(int frame);
