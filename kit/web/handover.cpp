#include "kit/web/handover.h"

#include <emscripten.h>

#include <cstddef>
#include <vector>

#include "kit/pointer.h"
#include "kit/readlog.h"

extern "C" {
// kit/web/handover.js
int kit_web_takenover();
void kit_web_stopforgood();
int kit_web_takesession(int* into, int room);
void kit_web_golive(int width, int height, int frames);
}

namespace {

// What kit_web_handover hands over, kept until the next call.
std::vector<int> handed;

}  // namespace

// The one-thread program's side, called by the page on its own thread (kitHandover.give), so the
// program is between frames (or not started, and never starts). Hands over what the threaded
// program needs to run the same session to the same frame: the words [count of words, frames
// ended, then for each frame whose reads differ from the frame before's, from frame 0: frame, x,
// y, x2, y2].
extern "C" EMSCRIPTEN_KEEPALIVE const int* kit_web_handover() {
    std::vector<FrameReads> reads;
    int frames = kit::takereads(reads);
    handed.assign({0, frames});
    for (const FrameReads& r : reads) handed.insert(handed.end(), {r.frame, r.x, r.y, r.x2, r.y2});
    handed[0] = static_cast<int>(handed.size());
    return handed.data();
}

// Where the pointer is now, x then y, and whether it was placed at all (kitHandover.pointer).
extern "C" EMSCRIPTEN_KEEPALIVE const int* kit_web_pointernow() {
    static int now[3];
    kit::placedpointer(now[0], now[1]);
    now[2] = kit::pointerplaced() ? 1 : 0;
    return now;
}

namespace {

// The threaded program's side: the session the one-thread program ran, as its reads of the
// frames whose reads changed and the frames it ended, and where this program listens once live.
// Set up as the window opens, then used by the program's thread alone.
struct Replay {
    std::vector<FrameReads> reads;
    int frames = 0;
    std::size_t next = 0;
    FrameReads now;
    int width = 0, height = 0;
};
Replay replay;

// Places the pointer for frame f of the replay as the one-thread program read it there: the
// first reads of each axis from the pointer, the later ones from the kit's script. Frames are
// asked in order; one with no reads of its own repeats the frame before.
void replayreads(int f) {
    while (replay.next < replay.reads.size() && replay.reads[replay.next].frame <= f)
        replay.now = replay.reads[replay.next++];
    kit::setpointer(replay.now.x, replay.now.y);
    kit::setlaterreads(replay.now.x2, replay.now.y2);
}

// Takes the one-thread program's pointer and listening over and lets its canvas go.
void golive() {
    kit_web_golive(replay.width, replay.height, replay.frames);
}

}  // namespace

namespace kit::web {

bool takenover() {
    return kit_web_takenover() != 0;
}

void stopforgood() {
    kit_web_stopforgood();
}

void takesession(int width, int height) {
    replay.width = width;
    replay.height = height;
    std::vector<int> words(64);
    int count = kit_web_takesession(words.data(), static_cast<int>(words.size()));
    if (count > static_cast<int>(words.size())) {
        words.resize(static_cast<std::size_t>(count));
        kit_web_takesession(words.data(), count);
    }
    words.resize(static_cast<std::size_t>(count));
    // [count, frames ended, then frame, x, y, x2, y2 for each frame whose reads changed]
    if (words.size() < 2 || words[1] <= 0) return;
    for (std::size_t i = 2; i + 5 <= words.size(); i += 5)
        replay.reads.push_back({words[i], words[i + 1], words[i + 2], words[i + 3], words[i + 4]});
    if (replay.reads.empty() || replay.reads.front().frame != 0) {
        replay.reads.clear();
        return;
    }
    replay.frames = words[1];
    replayreads(0);
}

void opened() {
    if (replay.frames == 0) golive();
}

bool replaying(int frame) {
    if (frame < replay.frames) {
        replayreads(frame);
        return true;
    }
    if (frame == replay.frames && frame > 0) golive();
    return false;
}

}  // namespace kit::web
