#include "kit/readlog.h"

#include <atomic>
#include <climits>

namespace kit {
namespace {

// The frame being drawn; only the program's thread, which reads the pointer and calls delay,
// touches it.
struct Frame {
    int count[2] = {0, 0};
    int first[2] = {0, 0};
    int last[2] = {0, 0};
    // Set by givereads.
    bool given = false;
    int firstgiven[2] = {0, 0};
    int latergiven[2] = {0, 0};
};

struct Log {
    Frame current;
    Reads previous;
    // Delays so far; stops at INT_MAX (eight months of frames) rather than overflow. Only the
    // program's thread changes it; a window thread may read it (framesended).
    std::atomic<int> frames{0};
    std::atomic<void (*)(const Reads&)> hook{nullptr};
};
Log log;

}  // namespace

void onframereads(void (*hook)(const Reads& reads)) {
    log.hook.store(hook);
}

Reads lastreads() {
    return log.previous;
}

int framesended() {
    return log.frames.load();
}

void givereads(int x, int y, int x2, int y2) {
    log.current.given = true;
    log.current.firstgiven[0] = x;
    log.current.firstgiven[1] = y;
    log.current.latergiven[0] = x2;
    log.current.latergiven[1] = y2;
}

int noteread(Axis axis, int pointer) {
    Frame& current = log.current;
    int a = axis == Axis::x ? 0 : 1;
    int value = !current.given         ? pointer
                : current.count[a] > 0 ? current.latergiven[a]
                                       : current.firstgiven[a];
    if (current.count[a] == 0) current.first[a] = value;
    current.last[a] = value;
    if (current.count[a] < 2) ++current.count[a];
    return value;
}

void endreads() {
    Reads r = log.previous;
    r.frame = log.frames.load();
    const Frame& current = log.current;
    if (current.count[0]) r.x = current.first[0], r.x2 = current.last[0];
    if (current.count[1]) r.y = current.first[1], r.y2 = current.last[1];
    if (log.frames.load() < INT_MAX) log.frames.store(log.frames.load() + 1);
    if (void (*hook)(const Reads&) = log.hook.load()) hook(r);
    log.previous = r;
    log.current = Frame{};
}

}  // namespace kit
