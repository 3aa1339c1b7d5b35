#include "tools/record/replay.h"

#include "kit/readlog.h"

PointerScript replaying(const PointerPath& path) {
    // The placed pointer gives the first reads, the kit's script the later ones, so a hand that
    // moved between them replays as it moved.
    return [&path](int f) {
        FramePointer reads = readsat(path, f);
        kit::setlaterreads(reads.then.x, reads.then.y);
        return reads.first;
    };
}
