#pragma once

// What the program's pointer reads return, frame by frame. A frame is counted by the delay
// calls before it, so frame 0 is everything before the first delay.
namespace kit {

// One frame's reads: x, y what its first mousex and mousey returned, x2, y2 what its later ones
// did. A frame that never read an axis repeats the frame before.
struct Reads {
    int frame = 0;
    int x = 0, y = 0, x2 = 0, y2 = 0;
};

// The hook that sees each frame's reads, called on the program's thread at the frame's delay,
// after the reads and before the pause. One hook at a time; null for none. A program that keeps
// a record of its sessions (a recording, the page's save) keeps it here.
void onframereads(void (*hook)(const Reads& reads));

// Supplies this frame's reads, whatever the live pointer does: its first reads give x, y and
// its later ones x2, y2. Lasts until the frame's delay.
void givereads(int x, int y, int x2, int y2);

// The reads of the frame that ended last, on the program's thread: for a program that keeps its
// own frames' reads to play them again.
Reads lastreads();

// The frames ended so far (delays called), from any thread: a back end whose pause also serves
// getch's waiting tells a frame's pause from that by it, and one that shows frames from its window
// thread counts the frame it shows by it.
int framesended();

// For the kit's core: a read of the pointer by the program's thread, and the end of a frame.
enum class Axis { x, y };
int noteread(Axis axis, int pointer);
void endreads();

}  // namespace kit
