#pragma once

#include <vector>

#include "shared/framereads.h"

// The record of what the program's pointer reads returned, frame by frame: a session is fully
// described by it, since the scene, the step and the drawing are fixed. A frame is counted by
// the delay calls before it, so frame 0 is everything before the first delay.
namespace kit {

// Each frame's reads (shared/framereads.h) are a pointer file's line; a frame that never read an
// axis repeats the frame before.

// Starts the record: from the next delay on, each frame whose reads differ from the frame
// before's (and the first frame in any case) is queued for takereads. Nothing is kept before.
void startreadlog();
// Stops the record and drops what was queued; the frames go on being counted.
void stopreadlog();

// Moves what was queued since the last call to the end of `out`, in frame order, and returns
// how many frames have ended (delays called) so far, so a consumer knows how far the session
// went even while the pointer rests. Any thread may call it; the queue is locked only for a
// swap of two vectors, so neither the drawing thread nor the consumer waits on the other's work.
int takereads(std::vector<FrameReads>& out);

// For a program that replays a recording without a window (the recorder): this frame's reads
// after the first of each axis give x2, y2 rather than where the pointer is. Lasts until the
// frame's delay. The first reads give the pointer, placed with setpointer (kit/pointer.h).
void setlaterreads(int x2, int y2);

// The program starts its session over with the frame being drawn (before its delay): that
// frame's record says so (FrameReads::restart) and is queued whatever its reads, so a replay
// starts over where the program did.
void noterestart();

// For a program that replays a recording in a window: this frame's first reads give x, y and
// its later ones x2, y2, whatever the live pointer does. Lasts until the frame's delay.
void setreads(int x, int y, int x2, int y2);

// Whether setreads gave this frame's reads, so a read of the pointer takes none of it.
bool readsgiven();

// The frames ended so far (delays called), from any thread: a back end whose pause also serves
// getch's waiting tells a frame's pause from that by it, and one that shows frames from its window
// thread counts the frame it shows by it.
int framesended();

// For the kit's core: a read of the pointer by the program's thread, and the end of a frame.
enum class Axis { x, y };
int noteread(Axis axis, int pointer);
void endreads();

}  // namespace kit
