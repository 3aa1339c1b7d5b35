#include "kit/readlog.h"

#include <atomic>
#include <climits>
#include <mutex>

namespace kit {
namespace {

// The frame being drawn; only the program's thread, which reads the pointer and calls delay,
// touches it.
struct Frame {
    int count[2] = {0, 0};
    int first[2] = {0, 0};
    int last[2] = {0, 0};
    bool scripted = false;
    int later[2] = {0, 0};
    // Set by setreads: the first reads too are given.
    bool given = false;
    int firstgiven[2] = {0, 0};
    bool restart = false;
};
Frame current;
FrameReads previous;
// Delays so far; stops at INT_MAX (eight months of frames) rather than overflow. Only the
// program's thread changes it; a window thread may read it (framesended).
std::atomic<int> frames{0};

std::atomic<bool> logging{false};
// Guards the queue and `ended`, for a swap or a push at most.
std::mutex queuelock;
std::vector<FrameReads> queue;
int ended = 0;
// Whether the record has queued its first frame, which goes in whatever it holds.
bool begun = false;

bool same(const FrameReads& a, const FrameReads& b) {
    return a.x == b.x && a.y == b.y && a.x2 == b.x2 && a.y2 == b.y2;
}

}  // namespace

void startreadlog() {
    std::lock_guard<std::mutex> hold(queuelock);
    queue.clear();
    begun = false;
    logging.store(true);
}

void stopreadlog() {
    std::lock_guard<std::mutex> hold(queuelock);
    logging.store(false);
    queue.clear();
}

int takereads(std::vector<FrameReads>& out) {
    std::lock_guard<std::mutex> hold(queuelock);
    // The consumer's emptied vector goes back to the producer, so its room is used again and
    // the drawing thread seldom allocates.
    if (out.empty())
        out.swap(queue);
    else
        out.insert(out.end(), queue.begin(), queue.end());
    queue.clear();
    return ended;
}

int framesended() {
    return frames.load();
}

void noterestart() {
    current.restart = true;
}

void setreads(int x, int y, int x2, int y2) {
    setlaterreads(x2, y2);
    current.given = true;
    current.firstgiven[0] = x;
    current.firstgiven[1] = y;
}

bool readsgiven() {
    return current.given;
}

void setlaterreads(int x2, int y2) {
    current.scripted = true;
    current.later[0] = x2;
    current.later[1] = y2;
}

int noteread(Axis axis, int pointer) {
    int a = axis == Axis::x ? 0 : 1;
    int value = current.scripted && current.count[a] > 0 ? current.later[a]
                : current.given                          ? current.firstgiven[a]
                                                         : pointer;
    if (current.count[a] == 0) current.first[a] = value;
    current.last[a] = value;
    if (current.count[a] < 2) ++current.count[a];
    return value;
}

void endreads() {
    FrameReads r = previous;
    r.frame = frames.load();
    if (current.count[0]) r.x = current.first[0], r.x2 = current.last[0];
    if (current.count[1]) r.y = current.first[1], r.y2 = current.last[1];
    r.restart = current.restart;
    if (frames.load() < INT_MAX) frames.store(frames.load() + 1);
    // Checked every frame, so a record started from another thread begins at the next delay;
    // the lock is taken only while recording.
    if (logging.load()) {
        std::lock_guard<std::mutex> hold(queuelock);
        if (logging.load()) {
            if (!begun || r.restart || !same(r, previous)) queue.push_back(r);
            begun = true;
            ended = frames.load();
        }
    }
    previous = r;
    current = Frame{};
}

}  // namespace kit
