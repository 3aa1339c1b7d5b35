#include "app/page_play.h"

#include <emscripten.h>

#include <algorithm>

#include "app/controls.h"
#include "app/frame.h"
#include "app/frameclock.h"
#include "app/page_requests.h"
#include "app/page_session.h"
#include "app/player.h"
#include "app/scene.h"
#include "app/sessionlog.h"
#include "kit/graphics.h"
#include "kit/pointer.h"
#include "kit/web/page.h"

namespace {

// The page's program at each call of the page's loop: the frames due, and between them its
// requests, its keys, and the pointer's first coming.
struct Page {
    // The scene as the toy first placed it, for each restart and each fresh start.
    Circles first = startscene();
    Player player{first};
    Controls controls;
    // The watched session file, read whole.
    PointerPath watched;
    PageState told;
    FrameClock clock;
    // Whether the live toy's frames have begun: the pointer came, or a key or the page's Play
    // began them. Until then its first frame holds.
    bool going = false;
    // The first frame holds until the player starts it, whatever the pointer does: the page
    // asks it for a player who wants less motion.
    bool holdsfirst = false;

    static constexpr int framespersecond = 100;

    // The live toy starts afresh under the pointer, a new session for the save.
    void golive() {
        player.readlive(first);
        startpagesession(player.played());
        going = false;
    }

    // Whether the live toy's first frame holds, its frames not yet begun.
    bool waiting() const {
        return player.live() && !going && (holdsfirst || !kit::pointerplaced());
    }

    // The frames begin. A pointer that never came reads 0, 0, as the desktop's does.
    void begin() {
        going = true;
        holdsfirst = false;
    }

    void tell() {
        PageState now{controls.paused(), !player.live(), watchended(), waiting()};
        now.pace = controls.pace().persecond();
        if (now.watching) {
            // Told once a second, so the page's script does next to nothing per frame.
            now.second = player.frame() / framespersecond;
            now.seconds =
                static_cast<int>((static_cast<long long>(watched.lastframe) + framespersecond - 1) /
                                 framespersecond);
        }
        if (now.paused == told.paused && now.watching == told.watching && now.ended == told.ended &&
            now.waiting == told.waiting && now.second == told.second &&
            now.seconds == told.seconds && now.pace == told.pace)
            return;
        told = now;
        tellpage(told);
    }

    bool watchended() const { return !player.live() && player.ended(); }

    // A request of the page's, taken: true when there was one.
    bool request() {
        PageRequest asked;
        if (!takepagerequest(asked)) return false;
        if (asked.kind == PageRequest::Kind::watch) {
            if (player.live()) stoppagesession();
            watched = std::move(asked.path);
            player.readsession(watched, startscene(watched.scene));
            // For a player who asked for less motion, a session opened before anything played
            // (a link, a file given at once) holds on its start too, until Resume.
            if (holdsfirst) {
                holdsfirst = false;
                controls.hold();
            } else {
                controls.goon();
            }
        } else if (asked.kind == PageRequest::Kind::seek) {
            // Nothing to move to before a frame has been shown.
            int first = player.earliest(), last = player.latest();
            int to = std::min(std::max(asked.frame, first), last);
            if (first <= last && player.frame() > 0 && to != player.frame() - 1) player.seek(to);
            // The frame moved to holds, to be looked at.
            controls.hold();
        } else if (asked.kind == PageRequest::Kind::begin) {
            if (waiting()) {
                begin();
                controls.goon();
            }
        } else if (!player.live()) {
            golive();
            controls.goon();
        }
        return true;
    }

    // Shows the frame a key's move in time asks for, as the window does: one back while
    // paused, the first or the last, or a second either way. False for a key that is no move.
    bool movein(Controls::Ask ask) {
        using Ask = Controls::Ask;
        int shown = player.frame() - 1;
        int to = shown;
        if (ask == Ask::back && controls.paused()) to = shown - 1;
        if (ask == Ask::first) to = player.earliest();
        if (ask == Ask::last) to = player.latest();
        if (ask == Ask::earlier) to = std::max(shown - Controls::second, player.earliest());
        if (ask == Ask::later) to = std::min(shown + Controls::second, player.latest());
        if (ask != Ask::back && ask != Ask::first && ask != Ask::last && ask != Ask::earlier &&
            ask != Ask::later)
            return false;
        if (shown >= 0 && to != shown) player.seek(to);
        return true;
    }

    // A key while the live toy's first frame holds: Space and R start it playing, the step
    // runs its first frame and pauses. Whether a frame runs at once for it.
    bool startwith(Controls::Ask ask) {
        using Ask = Controls::Ask;
        if (ask != Ask::pause && ask != Ask::restart && ask != Ask::step) return false;
        begin();
        if (ask == Ask::step) {
            controls.hold();
            return true;
        }
        // Space has already turned the pause over as it was taken.
        controls.goon();
        return false;
    }

    // The next key, taken: whether a frame runs at once for it.
    bool key() {
        bool ended = watchended();
        bool held = waiting();
        Controls::Ask ask = controls.take();
        // The pace is the controls' own, and the clock asks it at each call.
        if (ask == Controls::Ask::slower || ask == Controls::Ask::faster) return false;
        if (held) return startwith(ask);
        if (movein(ask)) return false;
        // Esc is the browser's; it asks nothing here.
        if (ask == Controls::Ask::close) ask = Controls::Ask::nothing;
        if (ask == Controls::Ask::restart) {
            player.restart();
            // Paused, the new start shows as one frame, as in the window.
            return controls.paused();
        }
        if (ended) {
            // Any other key hands the pointer back.
            golive();
            controls.goon();
            return false;
        }
        return ask == Controls::Ask::step && controls.paused();
    }

    // Nothing here waits: what is not yet to be (paused, a watched file's end, the live toy not
    // yet begun) stops the call's frames, and the next call asks again.
    Turn between() {
        tell();
        if (request()) return Turn::again;
        if (kbhit()) return key() ? Turn::frame : Turn::again;
        if (controls.paused() || watchended()) return Turn::stop;
        // Until the pointer first comes, or a key begins the frames, the frame's picture so far
        // holds, and a key or a file chosen meanwhile is taken here, between frames. A file's
        // frames read no pointer and run.
        if (waiting()) {
            drawheld(player.circles());
            return Turn::stop;
        }
        return Turn::frame;
    }

    // The frames due at the call of time `now`, each whole; those that cannot run are not run
    // later. Then the picture is shown, and the clock says when to call again.
    int call(double now, bool heard) {
        player.play(
            clock.due(now, controls.pace().persecond()), [this](Player&) { return between(); },
            [](const Player&) {});
        bool changed = kit::web::show();
        return clock.next(now, changed, heard);
    }
};

// The page's program, for the page's timeline to ask where the session stands.
Page* shownpage = nullptr;

}  // namespace

// Where the session stands, for the page's timeline: 0 the frame shown, 1 the earliest frame a
// move reaches, 2 the latest, 3 the pace in frames a second.
extern "C" EMSCRIPTEN_KEEPALIVE int page_timeline(int which) {
    if (!shownpage) return 0;
    const Player& p = shownpage->player;
    if (which == 0) return p.frame() - 1;
    if (which == 1) return p.earliest();
    if (which == 2) return p.latest();
    return shownpage->controls.pace().persecond();
}

// The page is told again what the program does, as it was told last: for the page's controls,
// which come once the first frame shows and missed what was said before them.
extern "C" EMSCRIPTEN_KEEPALIVE void page_tellagain() {
    if (shownpage) tellpage(shownpage->told);
}

void playpage() {
    // The page's program for as long as the page is open.
    Page* page = new Page;
    // Its past is kept, so that it goes back a frame, and a watched session to any frame.
    page->player.keeppast();
    // The page asks before the program runs whether its first frame is to hold until Play.
    page->holdsfirst = EM_ASM_INT({ return Module['pageHoldsFirst'] ? 1 : 0; }) != 0;
    shownpage = page;
    tellpage(page->told);
    // The save's record is whole from the first frame.
    sessionlog::start();
    kit::web::everyscreenframe(
        [](double now, bool heard, void* data) {
            return static_cast<Page*>(data)->call(now, heard);
        },
        page);
}
