#pragma once

#include "app/framepointer.h"
#include "app/scene.h"

// Puts circle 0 on the pointer, draws the line from it to the window centre, and turns the
// pull on every circle towards the pointer.
void steer(Circles& circles);

// What steer() draws with circle 0 on `at`: the line from it to the window's centre.
void drawpointer(Pointer at);

// steer() with its reads given and nothing drawn: circle 0 on `first`, the pull towards `later`.
void follow(Circles& circles, Pointer first, Pointer later);

// The pull towards a pointer at x, y: 200 times its offset from the centre over the window's
// extent, per axis.
Vector pull(int x, int y);
