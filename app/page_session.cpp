#include "app/page_session.h"

#include <emscripten.h>

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

#include "app/sessionlog.h"
#include "kit/readlog.h"
#include "shared/pointerfile.h"

// The page's save (web/index.html) takes the session from the program four times a second: the
// pointer file's lines of the frames whose reads changed, whose scene restarted or that it went
// back to since it last asked, and the frames ended so far. The page's thread asks; the program's
// thread meets it only at a swap of two vectors in sessionlog::take and at the lock below, held for
// a push or a copy, so neither waits on the other's work.
namespace {

// The session as the program's thread describes it. Frames are the program's own, counted from
// its first; the save counts them from the session's first (`first`).
struct Session {
    std::mutex lock;
    int number = 0;
    int first = 0;
    bool recording = true;
    // The frames the session had when it stopped being recorded.
    int stoppedat = 0;
};
Session session;

// What the page took last, kept until it takes again. Only the page's thread touches them.
struct Taken {
    std::vector<FrameReads> reads;
    std::string text;
    // The session the lines are of.
    int number = 0;
    PointerFileText lines;
};
Taken taken;

}  // namespace

void startpagesession(int ran) {
    std::lock_guard<std::mutex> hold(session.lock);
    sessionlog::stop();
    sessionlog::start();
    ++session.number;
    session.first = ran;
    session.recording = true;
}

void stoppagesession() {
    std::lock_guard<std::mutex> hold(session.lock);
    if (!session.recording) return;
    // The log goes on: what it queued before belongs to the session, and the page takes it with
    // its next look; the watched frames after are left out.
    session.recording = false;
    session.stoppedat = kit::framesended();
}

// Takes the lines and returns the frames the session has ended; the lines are at page_readstext
// until the next call.
extern "C" EMSCRIPTEN_KEEPALIVE int page_takereads() {
    std::lock_guard<std::mutex> hold(session.lock);
    taken.reads.clear();
    int ended = sessionlog::take(taken.reads);
    if (!session.recording) ended = session.stoppedat;
    if (taken.number != session.number) {
        taken.number = session.number;
        taken.lines = PointerFileText{};
    }
    taken.text.clear();
    // The session's own frames, written as the toy's recording writes them (a line for the last
    // frame while the pointer rests, BACK lines as they came), so the save is that file. Frames
    // before a going back may lie past the session's end; once it stopped, none counts.
    auto own = std::remove_if(taken.reads.begin(), taken.reads.end(), [&](const FrameReads& r) {
        return r.frame < session.first || (!session.recording && r.frame >= ended);
    });
    taken.reads.erase(own, taken.reads.end());
    for (FrameReads& r : taken.reads) r.frame -= session.first;
    int frames = ended > session.first ? ended - session.first : 0;
    taken.lines.add(taken.reads, frames, taken.text);
    return frames;
}

extern "C" EMSCRIPTEN_KEEPALIVE const char* page_readstext() {
    return taken.text.c_str();
}

// The number of the session page_takereads took from last: it moves on when a new one begins.
extern "C" EMSCRIPTEN_KEEPALIVE int page_sessionnumber() {
    return taken.number;
}
