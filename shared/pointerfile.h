#pragma once

#include <climits>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "shared/framereads.h"
#include "shared/scenelibrary.h"

// The pointer file: a session told by its pointer reads, which the toy's --record and the page's
// save write and the recorder replays. The toy is deterministic, so the scene and the reads
// describe a session wholly.

// The drawing area a pointer file's positions lie in: the toy's window, since a window only ever
// records the pointer inside it.
constexpr int pointerfilewidth = 800;
constexpr int pointerfileheight = 600;

// The frames where the pointer moves, in increasing order of frame; a step that would not move
// the pointer is not kept, so the path's size follows the pointer's moves, not the file's length.
// From a step's frame on, each frame's first reads of the pointer give x, y and its later ones
// x2, y2.
struct PointerPath {
    std::vector<FrameReads> steps;
    // The highest frame any line named, kept or not; -1 for a file with no lines.
    int lastframe = -1;
    // The frames before which the scene started over (RESTART lines), increasing, each once.
    std::vector<int> restarts;
    // The C library whose rand placed the scene: the file's SCENE line, else this program's own.
    Library scene = ownlibrary();
    // The frame of each BACK line read so far, in order: a reader following a path that grows
    // knows by them that frames it has passed were played anew.
    std::vector<int> backs;
};

// A pointer file: one "FRAME X Y" or "FRAME X Y X2 Y2" of decimal integers a line, separated by
// spaces or tabs; blank lines and everything after a '#' are ignored. A line holds from FRAME
// until the next line's frame: the first mousex and mousey of each of those frames give X, Y,
// and the later ones X2, Y2 (the short form: X, Y too). FRAME is 0 or more and never decreases;
// X, X2 are 0..799 and Y, Y2 0..599, since a window only ever records the pointer inside its
// drawing area. Of lines with the same frame the last one counts. Lines come one at a time, so a
// file is read as a stream; steps from frame `frames` on are checked but not kept, since no run
// reaches them. A first line "SCENE NAME" names the C library whose scene the file was played
// in (glibc, musl or msvcrt: see shared/scenelibrary.h), since each places the circles its own
// way. A line "RESTART FRAME" says that the scene started over before FRAME: from it on the
// circles run from their first placement again under the first pull, (0, 500); its frame is
// not below any earlier line's, and lines of the same frame may follow it. A line "BACK FRAME"
// says that the session went back and played on from FRAME: what earlier lines said of FRAME and
// later frames no longer holds, frames before it keep the reads they had, and the lines after it
// name FRAME or later. Its frame may be below earlier lines' (that is its point); the session
// then reaches FRAME - 1 until a later line names more. A file without BACK lines means what it
// always meant.
class PointerFileReader {
public:
    explicit PointerFileReader(int frames = INT_MAX) : frames(frames) {}
    // The next line, without its newline. On a mistake returns false with error text that
    // starts with "line N: ".
    bool add(std::string_view line, std::string& error);
    const PointerPath& path() const { return kept; }
    int lines() const { return number; }
    // The word of the last line that named a frame, "FRAME", "RESTART" or "BACK", and the frame
    // it wrote, for errors about it.
    const char* named() const { return namedby; }
    int namedframe() const { return lastframe; }

private:
    bool restart(const std::vector<std::string_view>& words, const std::string& where,
                 std::string& error);
    bool back(const std::vector<std::string_view>& words, const std::string& where,
              std::string& error);
    // A RESTART's or BACK's one frame, read; false with error text when it is none.
    bool framenumber(const std::vector<std::string_view>& words, const char* word,
                     const std::string& where, int& frame, std::string& error) const;
    // Whether `frame` may follow the frames named so far; if not, error says why.
    bool follows(int frame, const char* word, std::string_view written, const std::string& where,
                 std::string& error) const;

    int frames;
    int number = 0;
    int lastframe = -1;
    int lastline = 0;
    const char* namedby = "FRAME";
    PointerPath kept;
};

// The longest line a pointer file may have: far more than any real line needs, and what stops
// an endless or binary file at its first line.
constexpr std::size_t longestline = 4096;

// The longest run a pointer file alone sets, in frames: a day of play at 100 frames a second.
// A replay keeps at most a step (24 bytes) and a restart (4) a frame, so a day's file keeps under
// 250 MB however it moves, and the recorder reaches a day's last frame in about half a minute; a
// stray line's frame cannot start a run of months. The recorder's --frames runs longer, and the
// toy's recording ends there (PointerFileText).
constexpr int longestreplay = 8640000;

// A frame is named by one line, or a few; past this many lines in a row with no new frame the
// file is taken for junk rather than read on without end.
constexpr int stalled = 1000;

// The one reader of pointer files, for the toy's --replay, the recorder's --pointer and the
// page's files: takes the text in pieces of any size, as a file, a pipe or a page hands it over,
// splits it into lines and reads each (PointerFileReader), for a run of `frames` frames (0: to
// the file's last frame), keeping the steps before that frame. With `frames` given, reading
// stops at the first line past the run, which nothing after it can change. Without, a line
// naming frame longestreplay or later is refused, and so is a file that names no frame. Either
// way a line longer than longestline bytes is refused, and so are more than `stalled` lines in a
// row (blank ones and comments too) that name no new frame. Every error is one line: "line N: "
// and the fault, or, for the whole file, "names no frame: ...".
class PointerFileStream {
public:
    explicit PointerFileStream(int frames = 0);
    // The next piece of the text; a line may run across pieces. False on the first fault. Once
    // the run's end is read (enough), later pieces change nothing.
    bool add(std::string_view piece, std::string& error);
    // The end of the text: what follows its last line break is its last line.
    bool end(std::string& error);
    // A line past the run was read: the rest of the text can change nothing.
    bool enough() const { return past; }
    const PointerPath& path() const { return reader.path(); }
    // The lines read so far.
    int lines() const { return reader.lines(); }

private:
    // Reads the line in `partial`.
    bool line(std::string& error);
    bool toolong(std::string& error) const;

    int frames;
    PointerFileReader reader;
    std::string partial;
    // The frame the lines last named and the line that first named it.
    int seen = -1, since = 0;
    bool past = false;
};

// A whole pointer file given as text, read as PointerFileStream reads it.
bool readpointertext(std::string_view text, int frames, PointerPath& out, std::string& error);

// Reads the pointer file at `path` as PointerFileStream reads it. On a mistake returns false
// with one line of error text naming the file (and the line, if any).
bool readpointerfile(const std::string& path, int frames, PointerPath& out, std::string& error);

// The first line of a pointer file, with its newline: the C library whose rand placed the scene,
// so that a replay built with another places the same.
std::string sceneline(Library scene);

// One frame's reads as a line of a pointer file, with its newline: "FRAME X Y" when the later
// reads gave what the first did, else "FRAME X Y X2 Y2". A restart and a going back are lines of
// their own.
std::string pointerline(const FrameReads& reads);

// A pointer file's lines after its SCENE line, written as the frames come: each frame's line and,
// when frames have ended since the last line with the pointer at rest, a line for the last of
// them with the same reads. The file then always reaches the session's last frame so far, so the
// recorder's default run (to the file's last frame) ends on the frame the session showed last.
// Before the first line the pointer reads 0, 0, as the reader has it. No line names frame
// longestreplay or later, so every file written plays.
class PointerFileText {
public:
    // Appends the line of a frame after the frames added so far, after a RESTART line when the
    // scene started over before it; a frame the session went back to (FrameReads::back) comes
    // after a BACK line, and the lines after it go on from it.
    void add(const FrameReads& reads, std::string& text);
    // Appends a line for frame `ended` - 1, where it is later than the last line's, with the
    // last line's reads.
    void reach(int ended, std::string& text);
    // Both for one take of the kit's record (kit::takereads): the frames it queued and the
    // frames ended. False once more than longestreplay frames have ended: the lines then reach
    // the longest replay's last frame and no further.
    bool add(const std::vector<FrameReads>& reads, int ended, std::string& text);

private:
    FrameReads last;
    // The highest frame a line has named so far; -1 before the first.
    int written = -1;
};
