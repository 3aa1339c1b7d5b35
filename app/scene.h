#pragma once

#include <array>
#include <functional>

#include "app/libraryrand.h"
#include "physics/circle.h"

constexpr int width = 800;
constexpr int height = 600;
constexpr int size = 20;
constexpr const char* windowtitle = "Windows BGI";

using Circles = std::array<Circle, size>;

// Twenty circles at (300, 300), at rest, radius 10.
Circles makecircles();
// Scatters the circles along the top with rand(), then gives each its final radius.
void place(Circles& circles);
// The same with the values of another rand.
void place(Circles& circles, const std::function<int()>& rand);
// The scene as the program starts it: the circles made, then placed.
Circles startscene();
// The scene as a program built with library starts it, whatever this program's own library.
Circles startscene(Library library);
