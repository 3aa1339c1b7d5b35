#pragma once

#include <climits>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "app/run.h"

// From frame `frame` on (counted from 0), the pointer is at x, y.
struct PointerStep {
    int frame;
    int x;
    int y;
};

// The frames where the pointer moves, in increasing order of frame; a step that would not move
// the pointer is not kept, so the path's size follows the pointer's moves, not the file's length.
struct PointerPath {
    std::vector<PointerStep> steps;
};

// A pointer file: one "FRAME X Y" of decimal integers a line, separated by spaces or tabs; blank
// lines and everything after a '#' are ignored. FRAME is 0 or more and never decreases; X is
// 0..799 and Y 0..599, since a window only ever records the pointer inside its drawing area. Of
// lines with the same frame the last one counts. Lines come one at a time, so a file is read as
// a stream; steps from frame `frames` on are checked but not kept, since no run reaches them.
class PointerFileReader {
public:
    explicit PointerFileReader(int frames = INT_MAX) : frames(frames) {}
    // The next line, without its newline. On a mistake returns false with error text that
    // starts with "line N: ".
    bool add(std::string_view line, std::string& error);
    const PointerPath& path() const { return kept; }
    int lines() const { return number; }

private:
    int frames;
    int number = 0;
    int lastframe = -1;
    int lastline = 0;
    PointerPath kept;
};

// The longest line a pointer file may have: far more than any real line needs, and what stops
// an endless or binary file at its first line.
constexpr std::size_t longestline = 4096;

// Parses a whole pointer file given as text; errors as PointerFileReader::add gives them.
bool parsepointerpath(const std::string& text, PointerPath& out, std::string& error);

// Reads the pointer file at `path` as a stream, keeping the steps before frame `frames`. On a
// mistake returns false with one line of error text naming the file (and the line, if any).
bool readpointerfile(const std::string& path, int frames, PointerPath& out, std::string& error);

// Where the pointer is during frame `frame`: the last step at or before it, or 0, 0 (a pointer
// that has not moved yet) before the first step.
Pointer pointerat(const PointerPath& path, int frame);
