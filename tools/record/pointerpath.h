#pragma once

#include <string>
#include <vector>

// From frame `frame` on (counted from 0), the pointer is at x, y.
struct PointerStep {
    int frame;
    int x;
    int y;
};

// Steps in order of frame, never decreasing; of steps with the same frame the last one counts.
struct PointerPath {
    std::vector<PointerStep> steps;
};

struct Pointer {
    int x;
    int y;
};

// Parses a pointer file: one "FRAME X Y" of decimal integers a line, separated by spaces or
// tabs; blank lines and everything after a '#' are ignored. FRAME is 0 or more and never
// decreases; X is 0..799 and Y 0..599, since a window only ever records the pointer inside its
// drawing area. On a mistake returns false with error text that starts with "line N: ".
bool parsepointerpath(const std::string& text, PointerPath& out, std::string& error);

// Where the pointer is during frame `frame`: the last step at or before it, or 0, 0 (a pointer
// that has not moved yet) before the first step.
Pointer pointerat(const PointerPath& path, int frame);
