#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "kit/backend.h"
#include "kit/closing.h"
#include "kit/core.h"
#include "kit/readlog.h"
#include "kit/state.h"

// The kit's face, once for every back end, and every rule of the kit:
// - one window at a time, of a positive size;
// - the window shows whole frames: delay publishes the finished frame into the frame slot, and
//   the window thread takes it from there, so a frame being drawn is never shown;
// - after stalems with no delay the window shows the live picture, so drawing reaches the
//   screen without any call of the program's own;
// - a close request ends the process with status 0 (after the program's close hook, if any), or
//   is ignored when closeflag is false;
// - a lost display ends it with one error line and status 1.
// Only the tiles whose pixels changed are published into the slot and shown.
namespace {

using Clock = std::chrono::steady_clock;

enum class Phase { starting, up, failed };

// The handshake between initwindow and the window thread it starts.
struct Opening {
    std::mutex lock;
    std::condition_variable done;
    Phase phase = Phase::starting;
    std::string error;
};
Opening opening;

// The frame slot and the window thread's timing; guarded by kit::picturelock().
struct Slot {
    // What the window should show, the frame of the last delay or the live picture, as the
    // picture's tile masks.
    std::vector<std::uint64_t> masks;
    // Tiles of pixels that differ from what the window shows now, each listed once.
    std::vector<int> pending;
    std::vector<unsigned char> listed;
    Clock::time_point lastdelay;
    bool stopping = false;
    // The tiles the picture may have changed; kept to spare an allocation per frame.
    std::vector<int> fresh;
};
Slot slot;

std::thread windowthread;
bool windowup = false;
std::atomic<bool> closeends{true};
std::atomic<void (*)()> closehook{nullptr};
// Set while the window thread waits with no time limit for lack of news: the next drawing call
// wakes it, so a picture drawn long after the last delay still reaches the screen.
std::atomic<bool> sleeping{false};

// Brings the slot up to the picture in the tiles the picture changed, and lists for the window
// the tiles that now differ from what it shows. True when there are any. Most tiles a frame
// draws on hold what they held the frame before (a circle at rest), and comparing masks spares
// the window copying and showing them.
bool publish(Picture& picture) {
    if (!picture.hasnews()) return false;
    picture.takechanges(slot.fresh);
    bool any = false;
    for (int t : slot.fresh) {
        auto i = static_cast<std::size_t>(t);
        std::uint64_t mask = picture.inkmask(t);
        if (mask == slot.masks[i]) continue;
        slot.masks[i] = mask;
        any = true;
        if (slot.listed[i]) continue;
        slot.listed[i] = 1;
        slot.pending.push_back(t);
    }
    return any;
}

// Runs of tiles along each row of tiles, as rectangles of pixels, in the order of the rows.
// marks holds a byte per tile, all zero before and after. Marking the tiles and scanning the
// span they lie in costs less than sorting the thousand tiles a moving pointer changes a frame.
void torects(const std::vector<int>& tiles, std::vector<unsigned char>& marks, int cols, int width,
             int height, std::vector<kit::Rect>& rects) {
    constexpr int side = Picture::tile;
    int first = static_cast<int>(marks.size()), last = -1;
    for (int t : tiles) {
        marks[static_cast<std::size_t>(t)] = 1;
        first = std::min(first, t);
        last = std::max(last, t);
    }
    for (int t = first; t <= last;) {
        if (!marks[static_cast<std::size_t>(t)]) {
            ++t;
            continue;
        }
        int start = t;
        marks[static_cast<std::size_t>(t++)] = 0;
        while (t <= last && marks[static_cast<std::size_t>(t)] && t % cols != 0)
            marks[static_cast<std::size_t>(t++)] = 0;
        int x = start % cols * side, y = start / cols * side;
        int end = ((t - 1) % cols + 1) * side;
        rects.push_back({x, y, std::min(end, width) - x, std::min(y + side, height) - y});
    }
}

void announce(Phase phase, const std::string& error = {}) {
    std::lock_guard<std::mutex> hold(opening.lock);
    opening.phase = phase;
    opening.error = error;
    opening.done.notify_all();
}

int millisecondsuntil(Clock::time_point when, Clock::time_point now) {
    if (when <= now) return 0;
    // Rounded up, so the wait never ends just before the moment it waits for.
    return static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(when - now).count());
}

// The window thread's loop: show what is new, then wait for events, a frame or a deadline.
void serve(int width, int height) {
    const auto stale = std::chrono::milliseconds(kit::stalems);
    const auto live = std::chrono::milliseconds(kit::livems);
    const int cols = width / Picture::tile + (width % Picture::tile != 0);
    const int rows = height / Picture::tile + (height % Picture::tile != 0);
    std::vector<unsigned char> marks(static_cast<std::size_t>(cols) * rows, 0);
    // What the window shows: the back end's own buffer when it offers one, else this.
    std::vector<std::uint32_t> own;
    std::uint32_t* onscreen = nullptr;
    std::vector<int> showtiles;
    std::vector<kit::Rect> rects;
    Clock::time_point lastlive{};
    for (;;) {
        int timeout = -1;
        rects.clear();
        showtiles.clear();
        std::uint32_t* target = kit::backend::canvas(width, height);
        if (!target) {
            if (own.empty()) own.assign(static_cast<std::size_t>(width) * height, 0);
            target = own.data();
        }
        bool unknown = target != onscreen;
        onscreen = target;
        {
            std::lock_guard<std::mutex> hold(kit::picturelock());
            if (slot.stopping) return;
            Picture* picture = kit::picture();
            auto now = Clock::now();
            bool stalled = now - slot.lastdelay > stale;
            if (picture && stalled && picture->hasnews() && now - lastlive >= live) {
                publish(*picture);
                lastlive = now;
            }
            if (unknown) {
                // A buffer new to this thread gets the whole of what the window should show.
                Picture::writetiles(slot.masks, width, height, onscreen);
                rects.push_back({0, 0, width, height});
            } else {
                for (int t : slot.pending)
                    Picture::writetile(slot.masks[static_cast<std::size_t>(t)], t, width, height,
                                       onscreen);
                showtiles.swap(slot.pending);
            }
            for (int t : slot.pending) slot.listed[static_cast<std::size_t>(t)] = 0;
            for (int t : showtiles) slot.listed[static_cast<std::size_t>(t)] = 0;
            slot.pending.clear();
            if (!stalled)
                // The next delay wakes this thread sooner, unless the program stops calling it.
                timeout =
                    millisecondsuntil(slot.lastdelay + stale + std::chrono::milliseconds(1), now);
            else if (picture && picture->hasnews())
                timeout = millisecondsuntil(lastlive + live, now);
            else
                sleeping.store(true);
        }
        if (!showtiles.empty()) torects(showtiles, marks, cols, width, height, rects);
        if (!rects.empty())
            kit::backend::present(onscreen, width, height, rects.data(),
                                  static_cast<int>(rects.size()));
        kit::backend::Event e = kit::backend::wait(timeout);
        sleeping.store(false);
        // Closing ends the process at once, wherever the program is; no destructor may run
        // under a program that is still drawing, so none runs.
        if (e == kit::backend::Event::close && closeends.load()) {
            if (auto hook = closehook.load()) hook();
            std::_Exit(0);
        }
    }
}

void run(std::string title, int left, int top, int width, int height) {
    std::string failure = kit::backend::open(title.c_str(), left, top, width, height);
    if (!failure.empty()) {
        announce(Phase::failed, failure);
        return;
    }
    announce(Phase::up);
    serve(width, height);
    kit::backend::close();
}

// A program that returns from main runs exit handlers and then static destructors: the window
// thread must be gone before the picture and the slot are destroyed.
void stopwindow() {
    {
        std::lock_guard<std::mutex> hold(kit::picturelock());
        slot.stopping = true;
    }
    kit::backend::wake();
    if (!windowthread.joinable()) return;
    // Exiting from the window thread itself leaves nothing to wait for.
    if (windowthread.get_id() == std::this_thread::get_id()) return;
    windowthread.join();
}

// A drawing call after the window thread went to sleep for lack of news wakes it.
void drawn() {
    if (sleeping.load(std::memory_order_relaxed) && sleeping.exchange(false)) kit::backend::wake();
}

}  // namespace

namespace kit {

void atclose(void (*hook)()) {
    closehook.store(hook);
}

[[noreturn]] void lostdisplay(const std::string& reason) {
    static std::atomic<bool> reported{false};
    // Only the first report speaks; any other thread waits for it to end the process.
    if (reported.exchange(true))
        for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));
    reporterror(reason.c_str());
    std::_Exit(1);
}

int open(int width, int height, const char* title, int left, int top, bool closeflag) {
    if (!title) title = "";
    if (windowup) {
        kit::reporterror("a window is already open");
        return -1;
    }
    if (width <= 0 || height <= 0) {
        kit::reporterror("the window needs a positive width and height");
        return -1;
    }
    if (!kit::backend::threaded()) {
        // Without a window there is only the picture: each call starts a fresh one.
        std::string failure = kit::backend::open(title, left, top, width, height);
        if (!failure.empty()) {
            kit::reporterror(failure.c_str());
            return -1;
        }
        kit::openpicture(width, height);
        return 0;
    }
    closeends = closeflag;
    {
        std::lock_guard<std::mutex> hold(opening.lock);
        opening.phase = Phase::starting;
    }
    windowthread = std::thread(run, std::string(title), left, top, width, height);
    std::unique_lock<std::mutex> wait(opening.lock);
    opening.done.wait(wait, [] { return opening.phase != Phase::starting; });
    if (opening.phase == Phase::failed) {
        std::string reason = opening.error;
        wait.unlock();
        windowthread.join();
        kit::reporterror(reason.c_str());
        return -1;
    }
    wait.unlock();
    kit::openpicture(width, height);
    {
        std::lock_guard<std::mutex> hold(kit::picturelock());
        int cols = kit::picture()->tilecols(), rows = kit::picture()->tilerows();
        slot.masks.assign(static_cast<std::size_t>(cols) * rows, 0);
        slot.listed.assign(static_cast<std::size_t>(cols) * rows, 0);
        slot.pending.clear();
        slot.lastdelay = Clock::now();
    }
    windowup = true;
    std::atexit(stopwindow);
    return 0;
}

void clear() {
    drawclear();
    drawn();
}

void line(int x1, int y1, int x2, int y2) {
    drawline(x1, y1, x2, y2);
    drawn();
}

void circle(int x, int y, int radius) {
    drawcircle(x, y, radius);
    drawn();
}

// Publishes the picture as it stands into the frame slot, tile by changed tile, then pauses.
// A frame that changed nothing on screen does not wake the window.
void endframe(int ms) {
    kit::endreads();
    if (windowup) {
        bool published = false;
        {
            std::lock_guard<std::mutex> hold(kit::picturelock());
            published = publish(*kit::picture());
            slot.lastdelay = Clock::now();
        }
        if (published) kit::backend::wake();
    }
    kit::backend::pause(ms);
}

}  // namespace kit
