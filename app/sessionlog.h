#pragma once

#include <vector>

#include "shared/framereads.h"

// The record of the session being played, frame by frame, for a consumer on another thread (the
// recording's writer, the page's save): a session is fully described by it, since the scene, the
// step and the drawing are fixed. It sees each frame's reads through the kit's hook
// (kit::onframereads), at the frame's delay; frames are the kit's, counted by the delays before,
// until the program says otherwise (noteframe).
namespace sessionlog {

// Starts the record: from the next delay on, each frame whose reads differ from the frame
// before's (and the first frame in any case) is queued for take, numbered as the kit counts it.
// Nothing is kept before. From the program's thread.
void start();
// Stops the record and drops what was queued; the frames go on being counted.
void stop();

// Moves what was queued since the last call to the end of `out`, in frame order, and returns
// how many frames have ended (delays called) so far, so a consumer knows how far the session
// went even while the pointer rests. Any thread may call it; the queue is locked only for a
// swap of two vectors, so neither the drawing thread nor the consumer waits on the other's work.
int take(std::vector<FrameReads>& out);

// The program starts its scene over with the frame being drawn (before its delay), from the
// program's thread: that frame's record says so (FrameReads::restart) and is queued whatever its
// reads, so a replay starts over where the program did.
void noterestart();

// A frame of the session that no delay ends, from the program's thread: one run for its motion
// alone (a faster pace), or, with reads.back, one the program went back to and shows again. Its
// record is queued as a delay's would be (a frame gone back to whatever its reads), and the
// frames after it are counted on from it, so a replay of the record plays what the program
// showed, frame for frame.
void noteframe(const FrameReads& reads);

}  // namespace sessionlog
