#include "app/sessionlog.h"

#include <atomic>
#include <climits>
#include <mutex>

#include "kit/readlog.h"

namespace sessionlog {
namespace {

struct Log {
    // Only the program's thread touches these three.
    bool restart = false;
    FrameReads previous;
    // The session's frame number less the kit's: frames run without a delay, and frames gone
    // back to, move it.
    long long offset = 0;
    std::atomic<bool> logging{false};
    // Guards the queue, `ended` and `begun`, for a swap or a push at most.
    std::mutex lock;
    std::vector<FrameReads> queue;
    int ended = 0;
    // Whether the record has queued its first frame, which goes in whatever it holds.
    bool begun = false;
};
Log log;

bool same(const FrameReads& a, const FrameReads& b) {
    return a.x == b.x && a.y == b.y && a.x2 == b.x2 && a.y2 == b.y2;
}

// Queues a frame's record when it says something new, and counts it as the last so far.
void queue(const FrameReads& r) {
    if (log.logging.load()) {
        std::lock_guard<std::mutex> hold(log.lock);
        if (log.logging.load()) {
            if (!log.begun || r.restart || r.back || !same(r, log.previous)) log.queue.push_back(r);
            log.begun = true;
            log.ended = r.frame < INT_MAX ? r.frame + 1 : INT_MAX;
        }
    }
    log.previous = r;
}

// The kit's hook, at each delay on the program's thread. The lock is taken only while recording;
// checked every frame, so a record started from another thread begins at the next delay.
void seen(const kit::Reads& reads) {
    FrameReads r{reads.frame, reads.x, reads.y, reads.x2, reads.y2, log.restart};
    // The number stops at INT_MAX rather than overflow, as the kit's does.
    long long frame = static_cast<long long>(reads.frame) + log.offset;
    r.frame = frame < INT_MAX ? static_cast<int>(frame) : INT_MAX;
    log.restart = false;
    queue(r);
}

}  // namespace

void start() {
    kit::onframereads(seen);
    // A new record counts the kit's frames until the program says otherwise.
    log.offset = 0;
    std::lock_guard<std::mutex> hold(log.lock);
    log.queue.clear();
    log.begun = false;
    log.logging.store(true);
}

void stop() {
    std::lock_guard<std::mutex> hold(log.lock);
    log.logging.store(false);
    log.queue.clear();
}

int take(std::vector<FrameReads>& out) {
    std::lock_guard<std::mutex> hold(log.lock);
    // The consumer's emptied vector goes back to the producer, so its room is used again and
    // the drawing thread seldom allocates.
    if (out.empty())
        out.swap(log.queue);
    else
        out.insert(out.end(), log.queue.begin(), log.queue.end());
    log.queue.clear();
    return log.ended;
}

void noteframe(const FrameReads& reads) {
    FrameReads r = reads;
    r.restart = r.restart || log.restart;
    log.restart = false;
    // The next delay ends the frame after this one.
    log.offset = static_cast<long long>(r.frame) + 1 - kit::framesended();
    queue(r);
}

void noterestart() {
    // Outside a record there is nothing to mark, and a mark left over would fall on a later one.
    if (log.logging.load()) log.restart = true;
}

}  // namespace sessionlog
