#pragma once

#include "physics/circle.h"

// Puts a circle that has passed a wall back on it, bottom, top, right, then left.
void clamp(Circle& c);
