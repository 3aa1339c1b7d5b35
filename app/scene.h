#pragma once

#include <array>

#include "physics/circle.h"

constexpr int width = 800;
constexpr int height = 600;
constexpr int size = 20;

using Circles = std::array<Circle, size>;

// Twenty circles at (300, 300), at rest, radius 10.
Circles makecircles();
// Scatters the circles along the top with rand(), then gives each its final radius.
void place(Circles& circles);
