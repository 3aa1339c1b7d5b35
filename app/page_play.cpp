#include "app/page_play.h"

#include <cstddef>

#include "app/frame.h"
#include "app/page_requests.h"
#include "app/page_session.h"
#include "app/restart.h"
#include "app/scene.h"
#include "kit/graphics.h"
#include "kit/pointer.h"
#include "kit/readlog.h"

namespace {

// What a key asks of the frame loop.
enum class Ask { restart, pause, step, wake, other };

// Takes the next key, waiting for one; a special key takes both of its codes.
Ask nextask() {
    int key = getch();
    if (key == 0) {
        int code = getch();
        if (code == keyright) return Ask::step;
        return code == pagewakecode ? Ask::wake : Ask::other;
    }
    if (key == 'r' || key == 'R') return Ask::restart;
    if (key == keyspace) return Ask::pause;
    if (key == '.') return Ask::step;
    return Ask::other;
}

struct Play {
    // The scene as the toy first placed it, for each restart and each fresh start.
    Circles first = startscene();
    Circles circles = first;
    // Frames the program has run, live and watched: the kit's count of delays.
    int ran = 0;
    PageState state;
};

// A watched session file and how far it has played.
struct Watch {
    PointerPath path;
    Circles placed = makecircles();
    int frame = 0;
    std::size_t step = 0;
    std::size_t restart = 0;
    FrameReads reads;
};

void startwatch(Play& play, Watch& watch) {
    startover(play.circles, watch.placed);
    watch.frame = 0;
    watch.step = 0;
    watch.restart = 0;
    watch.reads = FrameReads{};
}

// Runs the watched file's next frame with its reads, the scene started over where it says.
void watchframe(Play& play, Watch& watch) {
    const PointerPath& path = watch.path;
    while (watch.restart < path.restarts.size() && path.restarts[watch.restart] <= watch.frame) {
        if (path.restarts[watch.restart] == watch.frame) startover(play.circles, watch.placed);
        ++watch.restart;
    }
    while (watch.step < path.steps.size() && path.steps[watch.step].frame <= watch.frame)
        watch.reads = path.steps[watch.step++];
    kit::setreads(watch.reads.x, watch.reads.y, watch.reads.x2, watch.reads.y2);
    frame(play.circles);
    ++play.ran;
    ++watch.frame;
}

bool samestate(const PageState& a, const PageState& b) {
    return a.paused == b.paused && a.watching == b.watching && a.ended == b.ended;
}

}  // namespace

void playpage() {
    Play play;
    PageState told = play.state;
    tellpage(told);
    bool watching = false;
    Watch watch;
    for (;;) {
        // Between frames: the page's requests, then the keys; while paused, or once a watched file
        // has ended, the program waits for a key, and the page wakes it for a request.
        bool step = false;
        bool ended = watching && watch.frame > watch.path.lastframe;
        play.state.watching = watching;
        play.state.ended = ended;
        if (!samestate(play.state, told)) {
            told = play.state;
            tellpage(told);
        }
        PageRequest request;
        if (takepagerequest(request)) {
            if (request.kind == PageRequest::Kind::watch) {
                if (!watching) stoppagesession();
                watching = true;
                watch.path = std::move(request.path);
                watch.placed = startscene(watch.path.scene);
                startwatch(play, watch);
                play.state.paused = false;
            } else if (watching) {
                watching = false;
                startover(play.circles, play.first);
                startpagesession(play.ran);
                play.state.paused = false;
            }
            continue;
        }
        if (play.state.paused || ended || kbhit()) {
            Ask ask = nextask();
            if (ask == Ask::restart) {
                if (watching) {
                    startwatch(play, watch);
                } else {
                    startover(play.circles, play.first);
                    kit::noterestart();
                }
                // Paused, the new start shows as one frame, as in the window.
                step = play.state.paused;
            } else if (ended && ask != Ask::wake) {
                // Any other key hands the pointer back.
                watching = false;
                startover(play.circles, play.first);
                startpagesession(play.ran);
                play.state.paused = false;
            } else if (ask == Ask::pause) {
                play.state.paused = !play.state.paused;
            } else if (ask == Ask::step && play.state.paused) {
                step = true;
            }
            if (!step) continue;
        }
        if (watching) {
            watchframe(play, watch);
        } else {
            // Until the pointer first comes the frame's picture so far holds, and a key or a
            // file chosen meanwhile is taken here, between frames, rather than wait behind the
            // frame's first read of the pointer. A file's frames read no pointer and run.
            if (!kit::pointerplaced()) {
                drawheld(play.circles);
                if (!kit::awaitpointerorkey()) continue;
            }
            frame(play.circles);
            ++play.ran;
        }
    }
}
