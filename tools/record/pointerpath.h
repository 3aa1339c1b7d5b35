#pragma once

#include <climits>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "app/libraryrand.h"
#include "app/run.h"

// From frame `frame` on (counted from 0), each frame's first reads of the pointer give x, y and
// its later ones x2, y2: the pointer may move between a frame's reads.
struct PointerStep {
    int frame;
    int x;
    int y;
    int x2;
    int y2;
};

// The frames where the pointer moves, in increasing order of frame; a step that would not move
// the pointer is not kept, so the path's size follows the pointer's moves, not the file's length.
struct PointerPath {
    std::vector<PointerStep> steps;
    // The highest frame any line named, kept or not; -1 for a file with no lines.
    int lastframe = -1;
    // The C library whose rand placed the scene: the file's SCENE line, else this program's own.
    Library scene = ownlibrary();
};

// A pointer file: one "FRAME X Y" or "FRAME X Y X2 Y2" of decimal integers a line, separated by
// spaces or tabs; blank lines and everything after a '#' are ignored. A line holds from FRAME
// until the next line's frame: the first mousex and mousey of each of those frames give X, Y,
// and the later ones X2, Y2 (the short form: X, Y too). FRAME is 0 or more and never decreases;
// X, X2 are 0..799 and Y, Y2 0..599, since a window only ever records the pointer inside its
// drawing area. Of lines with the same frame the last one counts. Lines come one at a time, so a
// file is read as a stream; steps from frame `frames` on are checked but not kept, since no run
// reaches them. A first line "SCENE NAME" names the C library whose scene the file was played
// in (glibc, musl or msvcrt: see app/libraryrand.h), since each places the circles its own way.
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

// A run the pointer file alone sets the length of is at most an hour of play, 100 frames a
// second: a longer one is asked for with --frames, not met by a stray line's frame.
constexpr int longestplay = 360000;

// A frame is named by one line, or a few; past this many lines in a row with no new frame the
// file is taken for junk rather than read on without end.
constexpr int stalled = 1000;

// Reads the pointer file at `path` as a stream for a run of `frames` frames (0: to the file's
// last frame), keeping the steps before that frame. With `frames` given, the reading stops at
// the first line past the run, which nothing after it can change. Without, a line naming frame
// longestplay or later is refused. Either way, more than `stalled` lines in a row (blank ones
// and comments too) that name no new frame are refused. On a mistake returns false with one
// line of error text naming the file (and the line, if any).
bool readpointerfile(const std::string& path, int frames, PointerPath& out, std::string& error);

// What frame `frame`'s reads of the pointer give: those of the last step at or before it, or
// 0, 0 (a pointer that has not moved yet) before the first step.
struct FramePointer {
    Pointer first;  // the frame's first mousex and mousey
    Pointer then;   // its later ones
};
FramePointer readsat(const PointerPath& path, int frame);

// Where the pointer is at the start of frame `frame`: readsat's first reads.
Pointer pointerat(const PointerPath& path, int frame);
