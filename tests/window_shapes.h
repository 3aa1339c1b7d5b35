#pragma once

// What the window probe draws every frame, so a test can render the same picture in memory.
// Lines and circles poke out of every border to show the clipping, and one circle has radius 0.
struct Shape {
    bool round;
    int a, b, c, d;  // a line from (a, b) to (c, d), or a circle about (a, b) of radius c
};

constexpr Shape probeshapes[] = {
    {false, 10, 10, 790, 590}, {false, 0, 599, 799, 0},  {false, -100, 300, 900, 310},
    {false, 400, 0, 400, 599}, {true, 400, 300, 100, 0}, {true, 0, 0, 50, 0},
    {true, 799, 599, 30, 0},   {true, 200, 150, 0, 0},   {true, 600, 450, 44, 0},
};

// The circle the probe draws about the pointer.
constexpr int pointerradius = 20;

template <typename Line, typename Circle>
void drawshapes(Line line, Circle circle) {
    for (const Shape& s : probeshapes) {
        if (s.round)
            circle(s.a, s.b, s.c);
        else
            line(s.a, s.b, s.c, s.d);
    }
}
