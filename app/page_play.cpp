#include "app/page_play.h"

#include <cstdlib>
#include <vector>

#include "app/controls.h"
#include "app/frame.h"
#include "app/page_handover.h"
#include "app/page_requests.h"
#include "app/page_session.h"
#include "app/player.h"
#include "app/scene.h"
#include "app/sessionlog.h"
#include "kit/graphics.h"
#include "kit/pointer.h"
#include "kit/waiting.h"

namespace {

// The page's program between its frames: its requests, its keys, and the pointer's first coming.
struct Page {
    // The scene as the toy first placed it, for each restart and each fresh start.
    Circles first = startscene();
    Player player{first};
    Controls controls;
    // The watched session file, read whole.
    PointerPath watched;
    // The frames the one-thread program ran before this one took over, replayed first.
    PointerPath handed;
    PageState told;

    // The live toy starts afresh under the pointer, a new session for the save.
    void golive() {
        player.readlive(first);
        startpagesession(player.played());
    }

    void tell() {
        PageState now{controls.paused(), !player.live() && !handing(), watchended()};
        if (now.paused == told.paused && now.watching == told.watching && now.ended == told.ended)
            return;
        told = now;
        tellpage(told);
    }

    bool handing() const { return !player.live() && !handed.steps.empty(); }
    bool watchended() const { return !player.live() && !handing() && player.ended(); }

    // A request of the page's, taken: true when there was one.
    bool request() {
        PageRequest asked;
        if (!takepagerequest(asked)) return false;
        if (asked.kind == PageRequest::Kind::watch) {
            if (player.live()) stoppagesession();
            watched = std::move(asked.path);
            handed = PointerPath{};
            player.readsession(watched, startscene(watched.scene));
            controls.goon();
        } else if (!player.live() && !handing()) {
            golive();
            controls.goon();
        }
        return true;
    }

    // The next key, taken: whether a frame runs at once for it.
    bool key() {
        bool ended = watchended();
        Controls::Ask ask = controls.take();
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

    Turn between() {
        tell();
        if (request()) return Turn::again;
        if (handing() && player.ended()) {
            // The replay of what the other program ran has reached its last frame.
            handed = PointerPath{};
            player.goonlive();
            return Turn::again;
        }
        if (handing()) return Turn::frame;
        if (controls.paused() || watchended() || kbhit()) {
            if (kit::awaitinput(false) == kit::Woke::wake) return Turn::again;
            return key() ? Turn::frame : Turn::again;
        }
        // Until the pointer first comes the frame's picture so far holds, and a key or a file
        // chosen meanwhile is taken here, between frames, rather than wait behind the frame's
        // first read of the pointer. A file's frames read no pointer and run.
        if (player.live() && !kit::pointerplaced()) {
            drawheld(player.circles());
            if (kit::awaitinput(true) != kit::Woke::pointer) return Turn::again;
        }
        return Turn::frame;
    }
};

}  // namespace

void playpage() {
    Page page;
    tellpage(page.told);
    // The save's record is whole from the first frame.
    sessionlog::start();
    if (takehanded(page.handed)) page.player.readsession(page.handed, page.first);
    page.player.play(
        endless, [&page](Player&) { return page.between(); }, [](const Player&) {});
    std::abort();
}
