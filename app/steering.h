#pragma once

#include "app/scene.h"

// Puts circle 0 on the pointer, draws the line from it to the window centre, and turns the
// pull on every circle towards the pointer.
void steer(Circles& circles);
