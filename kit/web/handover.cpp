#include "kit/web/handover.h"

#include <emscripten.h>

#include <cstddef>
#include <vector>

#include "kit/pointer.h"

extern "C" {
// kit/web/handover.js
int kit_web_takenover();
void kit_web_stopforgood();
int kit_web_takeover(int* into, int room);
void kit_web_golive(int width, int height, int frames);
}

// Where the pointer is now, x then y, and whether it was placed at all (kitHandover.pointer).
extern "C" EMSCRIPTEN_KEEPALIVE const int* kit_web_pointernow() {
    static int now[3];
    kit::placedpointer(now[0], now[1]);
    now[2] = kit::pointerplaced() ? 1 : 0;
    return now;
}

namespace {

// The threaded program's side: what the one-thread program ran, as its reads of the frames whose
// reads changed and the frames it ended, and where this program listens once live. Set up as the
// window opens; the program replays the reads itself (kit::web::taken).
struct Replay {
    std::vector<kit::Reads> reads;
    int frames = 0;
    int width = 0, height = 0;
};
Replay replay;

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

void takeover(int width, int height) {
    replay.width = width;
    replay.height = height;
    std::vector<int> words(64);
    int count = kit_web_takeover(words.data(), static_cast<int>(words.size()));
    if (count > static_cast<int>(words.size())) {
        words.resize(static_cast<std::size_t>(count));
        kit_web_takeover(words.data(), count);
    }
    words.resize(static_cast<std::size_t>(count));
    // [count, frames ended, then frame, x, y, x2, y2 for each frame whose reads changed]
    if (words.size() < 2 || words[1] <= 0) return;
    for (std::size_t i = 2; i + 5 <= words.size(); i += 5)
        replay.reads.push_back(
            Reads{words[i], words[i + 1], words[i + 2], words[i + 3], words[i + 4]});
    if (replay.reads.empty() || replay.reads.front().frame != 0) {
        replay.reads.clear();
        return;
    }
    replay.frames = words[1];
}

void taken(std::vector<Reads>& reads, int& frames) {
    reads = replay.reads;
    frames = replay.frames;
}

void opened() {
    if (replay.frames == 0) golive();
}

bool replaying(int frame) {
    if (frame < replay.frames) return true;
    if (frame == replay.frames && frame > 0) golive();
    return false;
}

}  // namespace kit::web
