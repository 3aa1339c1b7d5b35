#pragma once

#include "app/framepointer.h"
#include "app/scene.h"

// One frame of the toy: clear, contacts, rod, drawing, integration, steering, pause.
void frame(Circles& circles);

// A frame's motion alone, with the pointer reads it would make given: circle 0 on `first`, the
// pull towards `later`. Nothing is drawn and the kit is not called, so it costs a tenth of a
// frame; for a replay that needs where the circles are and not the picture.
void moveframe(Circles& circles, Pointer first, Pointer later);

// What frame() draws before it first reads the pointer, the circles left as they are: the
// picture a page holds until the pointer first comes, while it still takes keys and files.
void drawheld(const Circles& circles);

// The picture frame() leaves, drawn from the circles as the frame starts and its first reads of
// the pointer, nothing moved and the kit not paused: a frame shown again.
void drawframe(const Circles& circles, Pointer first);

// The frame's steps that move circles, for tests and benchmarks that run them alone.
void resolvecontacts(Circles& circles);
void holdrod(Circles& circles);
void integrate(Circles& circles);
