#include "kit/core.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "kit/backend.h"
#include "kit/closing.h"
#include "kit/keys.h"
#include "kit/pointer.h"
#include "kit/readlog.h"
#include "kit/shapes.h"
#include "kit/title.h"
#include "kit/waiting.h"

// The kit's face, once for every back end, and every rule of the kit:
// - one window at a time, of a positive size;
// - the window shows whole frames: delay publishes the finished frame into the frame slot, and
//   whoever shows it (Shows) takes it from there, so a frame being drawn is never shown;
// - after stale with no delay the window thread shows the live picture, so drawing reaches the
//   screen without any call of the program's own;
// - a close request ends the process with status 0 (after the program's close hook, if any), or
//   is ignored when closeflag is false;
// - a lost display ends it with one error line and status 1 (after the close hook).
// Only the tiles whose pixels changed are published into the slot and shown.
namespace {

using Clock = std::chrono::steady_clock;

// How long the window keeps showing the frame of the last delay before it shows the picture as
// it is being drawn, and how often it shows that live picture afterwards.
constexpr auto stale = std::chrono::milliseconds(100);
constexpr auto live = std::chrono::milliseconds(10);

// The frame slot and the window thread's timing.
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
    // The shapes drawn on what the window should show.
    kit::Shapes shapes;
};

enum class Phase { starting, up, failed };

// The handshake between initwindow and the window thread it starts.
struct Opening {
    std::mutex lock;
    std::condition_variable done;
    Phase phase = Phase::starting;
    std::string error;
};

// Where the tiles to show are gathered into rectangles; kept to spare allocations per frame.
struct Gathering {
    // A bit per tile, words a row, all zero between frames.
    std::vector<std::uint64_t> bits;
    // The runs of one row, as columns of pixels [x, x + across).
    std::vector<std::pair<int, int>> runs;
    // The indexes of the rectangles that end at the last row, and at this one, by column.
    std::vector<std::size_t> above, here;
};

// What the window shows and how it came to show it; guarded by showlock. Either thread may show
// a frame: the program's own at each delay when the back end lets it, which spares waking the
// window thread every frame, else the window thread.
struct Screen {
    int width = 0, height = 0, cols = 0, rows = 0;
    // What the window shows: the back end's own pixel buffer when it offers one, else own.
    std::vector<std::uint32_t> own;
    std::uint32_t* onscreen = nullptr;
    Gathering gathering;
    std::vector<int> tiles;
    std::vector<kit::Rect> rects;
    // The shapes drawn on what the window shows.
    kit::Shapes shapes;
    // Set once the back end has closed the window, when nothing may be shown any more.
    bool closed = false;
};

// A title the program gave the open window, for the window thread to hand on.
struct Titling {
    std::mutex lock;
    std::string wanted;
    bool changed = false;
};

// Everything the core keeps, in one place.
struct Core {
    // The picture the drawing calls draw on (null while none is open) and the frame slot, under
    // one lock, so a window thread may read them while the program draws.
    std::mutex picturelock;
    std::unique_ptr<Picture> current;
    // What the picture was drawn from since its last clear.
    kit::Shapes drawn;
    Slot slot;
    Opening opening;
    // The back end being opened or open; set on the program's thread before any window thread
    // starts.
    const kit::Backend* chosen = nullptr;
    // Who shows the frames; set before initwindow returns.
    kit::Shows shows = kit::Shows::nothing;
    std::thread windowthread;
    bool windowup = false;
    std::atomic<bool> closeends{true};
    std::atomic<void (*)()> closehook{nullptr};
    // Set while the window thread waits with no time limit for lack of news: the next drawing
    // call wakes it, so a picture drawn long after the last delay still reaches the screen.
    std::atomic<bool> sleeping{false};
    // Set by the first close and the first lost display, which alone end the process.
    std::atomic<bool> ending{false};
    std::atomic<bool> reported{false};
    // What the window shows, guarded by showlock.
    std::mutex showlock;
    Screen screen;
    Titling titling;
};
Core core;

void reporterror(const char* reason) {
    std::fprintf(stderr, "Error: %s\n", reason);
    std::fflush(stderr);
}

[[noreturn]] void nowindow() {
    reporterror("Drawing operation was attempted when there was no current window.");
    std::_Exit(1);
}

// Ends the process as a close request does. Only the first ending runs the hook; a second (the
// close button and the program's own close at once) waits for it to end the process.
[[noreturn]] void endonclose() {
    if (core.ending.exchange(true))
        for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));
    if (auto hook = core.closehook.load()) hook();
    std::_Exit(0);
}

// Brings the slot up to the picture in the tiles the picture changed, and lists for the window
// the tiles that now differ from what it shows. True when there are any. Most tiles a frame
// draws on hold what they held the frame before (a circle at rest), and comparing masks spares
// the window copying and showing them. The caller holds picturelock.
bool publish(Picture& picture) {
    if (!picture.hasnews()) return false;
    picture.takechanges(core.slot.fresh);
    core.slot.shapes = core.drawn;
    bool any = false;
    for (int t : core.slot.fresh) {
        auto i = static_cast<std::size_t>(t);
        std::uint64_t mask = picture.inkmask(t);
        if (mask == core.slot.masks[i]) continue;
        core.slot.masks[i] = mask;
        any = true;
        if (core.slot.listed[i]) continue;
        core.slot.listed[i] = 1;
        core.slot.pending.push_back(t);
    }
    return any;
}

// The tiles as rectangles of pixels: the runs of tiles along each row of tiles, a run stacked
// onto the one just above when both span the same columns (the sides of a circle, a steep
// line), in the order of their top rows. Runs are found a word of 64 tiles at a time, which
// costs less than sorting, or scanning byte by byte, the thousand tiles a moving pointer changes
// a frame; each rectangle is one more request to the window system.
void torects(const std::vector<int>& tiles, Gathering& g, int cols, int width, int height,
             std::vector<kit::Rect>& rects) {
    constexpr int side = Picture::tile;
    const int words = (cols + 63) / 64;
    int firstrow = static_cast<int>(g.bits.size()), lastrow = -1;
    for (int t : tiles) {
        int row = t / cols, col = t % cols;
        g.bits[static_cast<std::size_t>(row * words + col / 64)] |= std::uint64_t(1) << (col % 64);
        firstrow = std::min(firstrow, row);
        lastrow = std::max(lastrow, row);
    }
    g.above.clear();
    for (int row = firstrow; row <= lastrow; ++row) {
        g.runs.clear();
        // The run being gathered, tiles [from, to) of the row; it may cross into the next word.
        int from = -1, to = -1;
        for (int w = 0; w < words; ++w) {
            std::uint64_t& word = g.bits[static_cast<std::size_t>(row * words + w)];
            std::uint64_t b = word;
            word = 0;
            while (b) {
                int start = __builtin_ctzll(b);
                std::uint64_t rest = b >> start;
                int length = ~rest == 0 ? 64 - start : __builtin_ctzll(~rest);
                int first = w * 64 + start;
                if (from < 0 || to != first) {
                    if (from >= 0) g.runs.push_back({from * side, std::min(to * side, width)});
                    from = first;
                }
                to = first + length;
                b = start + length >= 64 ? 0 : b & ~(((std::uint64_t(1) << length) - 1) << start);
            }
        }
        if (from >= 0) g.runs.push_back({from * side, std::min(to * side, width)});
        int y = row * side, down = std::min(y + side, height) - y;
        g.here.clear();
        std::size_t next = 0;
        for (auto [x, end] : g.runs) {
            while (next < g.above.size() && rects[g.above[next]].x < x) ++next;
            if (next < g.above.size() && rects[g.above[next]].x == x &&
                rects[g.above[next]].width == end - x) {
                rects[g.above[next]].height += down;
                g.here.push_back(g.above[next]);
            } else {
                g.here.push_back(rects.size());
                rects.push_back({x, y, end - x, down});
            }
        }
        g.above.swap(g.here);
    }
}

void announce(Phase phase, const std::string& error = {}) {
    std::lock_guard<std::mutex> hold(core.opening.lock);
    core.opening.phase = phase;
    core.opening.error = error;
    core.opening.done.notify_all();
}

int millisecondsuntil(Clock::time_point when, Clock::time_point now) {
    if (when <= now) return 0;
    // Rounded up, so the wait never ends just before the moment it waits for.
    return static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(when - now).count());
}

void startscreen(int width, int height) {
    std::lock_guard<std::mutex> hold(core.showlock);
    core.screen.width = width;
    core.screen.height = height;
    core.screen.cols = width / Picture::tile + (width % Picture::tile != 0);
    core.screen.rows = height / Picture::tile + (height % Picture::tile != 0);
    core.screen.gathering.bits.assign(
        static_cast<std::size_t>((core.screen.cols + 63) / 64) * core.screen.rows, 0);
}

// Shows the tiles of the slot that differ from what the window shows; the caller holds showlock.
// before runs first under the picture's lock, with the time, and may publish the live picture.
// False when the window is stopping or closed, and then nothing is shown.
template <typename Before>
bool show(Before before) {
    Screen& s = core.screen;
    if (s.closed) return false;
    s.rects.clear();
    s.tiles.clear();
    std::uint32_t* target =
        core.chosen->pixelbuffer ? core.chosen->pixelbuffer(s.width, s.height) : nullptr;
    if (!target) {
        if (s.own.empty()) s.own.assign(static_cast<std::size_t>(s.width) * s.height, 0);
        target = s.own.data();
    }
    bool unknown = target != s.onscreen;
    s.onscreen = target;
    {
        std::lock_guard<std::mutex> hold(core.picturelock);
        if (core.slot.stopping) return false;
        before(Clock::now());
        if (unknown) {
            // A buffer new to the window gets the whole of what the window should show.
            Picture::writetiles(core.slot.masks, s.width, s.height, s.onscreen);
            s.rects.push_back({0, 0, s.width, s.height});
        } else {
            s.tiles.swap(core.slot.pending);
            torects(s.tiles, s.gathering, s.cols, s.width, s.height, s.rects);
            for (const kit::Rect& r : s.rects)
                Picture::writearea(core.slot.masks, r.x, r.y, r.width, r.height, s.width,
                                   s.onscreen);
        }
        for (int t : core.slot.pending) core.slot.listed[static_cast<std::size_t>(t)] = 0;
        for (int t : s.tiles) core.slot.listed[static_cast<std::size_t>(t)] = 0;
        core.slot.pending.clear();
        if (!s.rects.empty()) s.shapes = core.slot.shapes;
    }
    if (!s.rects.empty())
        core.chosen->present(s.onscreen, s.width, s.height, s.rects.data(),
                             static_cast<int>(s.rects.size()));
    return true;
}

// Shows the whole of what the window shows again, as after it was uncovered.
void showagain() {
    std::lock_guard<std::mutex> hold(core.showlock);
    if (!core.screen.onscreen || core.screen.closed) return;
    kit::Rect all{0, 0, core.screen.width, core.screen.height};
    core.chosen->present(core.screen.onscreen, core.screen.width, core.screen.height, &all, 1);
}

// Hands the title the program last gave on to the back end, once.
void retitle() {
    std::string title;
    {
        std::lock_guard<std::mutex> hold(core.titling.lock);
        if (!core.titling.changed) return;
        core.titling.changed = false;
        title = core.titling.wanted;
    }
    core.chosen->retitle(title.c_str());
}

// The window thread's loop: show what is new, then wait for events, a frame or a deadline.
void serve() {
    Clock::time_point lastlive{};
    for (;;) {
        if (core.chosen->retitle) retitle();
        int timeout = -1;
        bool stalled = false;
        {
            std::lock_guard<std::mutex> hold(core.showlock);
            bool up = show([&](Clock::time_point now) {
                Picture* picture = core.current.get();
                stalled = now - core.slot.lastdelay > stale;
                if (picture && stalled && picture->hasnews() && now - lastlive >= live) {
                    publish(*picture);
                    lastlive = now;
                }
                if (!stalled)
                    // The next delay shows its frame, unless the program stops calling it.
                    timeout = millisecondsuntil(
                        core.slot.lastdelay + stale + std::chrono::milliseconds(1), now);
                else if (picture && picture->hasnews())
                    timeout = millisecondsuntil(lastlive + live, now);
                else
                    core.sleeping.store(true);
            });
            if (!up) return;
        }
        // While the program delays, its own thread takes the pointer's motion after each pause.
        bool motion = stalled || core.shows != kit::Shows::programthread;
        kit::Event e = core.chosen->wait(timeout, motion);
        core.sleeping.store(false);
        // Closing ends the process at once, wherever the program is; no destructor may run
        // under a program that is still drawing, so none runs.
        if (e == kit::Event::close && core.closeends.load()) endonclose();
        if (e == kit::Event::uncovered) showagain();
    }
}

// The window thread: opens the window, serves it until the program ends, and closes it.
void run(std::string title, int left, int top, int width, int height) {
    std::string failure = core.chosen->open(title.c_str(), left, top, width, height);
    if (!failure.empty()) {
        announce(Phase::failed, failure);
        return;
    }
    core.shows = core.chosen->shows;
    startscreen(width, height);
    announce(Phase::up);
    serve();
    std::lock_guard<std::mutex> hold(core.showlock);
    core.screen.closed = true;
    if (core.chosen->close) core.chosen->close();
}

// Opens the chosen back end's window on a window thread of its own; returns why it could not.
std::string openonwindowthread(const char* title, int left, int top, int width, int height) {
    {
        std::lock_guard<std::mutex> hold(core.opening.lock);
        core.opening.phase = Phase::starting;
    }
    core.windowthread = std::thread(run, std::string(title), left, top, width, height);
    std::unique_lock<std::mutex> wait(core.opening.lock);
    core.opening.done.wait(wait, [] { return core.opening.phase != Phase::starting; });
    if (core.opening.phase == Phase::up) return {};
    std::string reason = core.opening.error;
    wait.unlock();
    core.windowthread.join();
    return reason;
}

// Opens the chosen back end's window, if it has one, on the program's thread.
std::string openhere(const char* title, int left, int top, int width, int height) {
    std::string failure =
        core.chosen->open ? core.chosen->open(title, left, top, width, height) : "";
    if (failure.empty()) {
        core.shows = core.chosen->shows;
        if (core.shows != kit::Shows::nothing) startscreen(width, height);
    }
    return failure;
}

// A program that returns from main runs exit handlers and then static destructors: the window
// thread must be gone before the picture and the slot are destroyed.
void stopwindow() {
    {
        std::lock_guard<std::mutex> hold(core.picturelock);
        core.slot.stopping = true;
    }
    if (core.chosen->wake) core.chosen->wake();
    if (!core.chosen->windowthread) {
        std::lock_guard<std::mutex> hold(core.showlock);
        core.screen.closed = true;
        if (core.chosen->close) core.chosen->close();
        return;
    }
    if (!core.windowthread.joinable()) return;
    // Exiting from the window thread itself leaves nothing to wait for.
    if (core.windowthread.get_id() == std::this_thread::get_id()) return;
    core.windowthread.join();
}

// A drawing call after the window thread went to sleep for lack of news wakes it.
void drawn() {
    if (core.sleeping.load(std::memory_order_relaxed) && core.sleeping.exchange(false))
        core.chosen->wake();
}

template <typename Draw>
void draw(Draw d) {
    {
        std::lock_guard<std::mutex> hold(core.picturelock);
        if (!core.current) nowindow();
        d(*core.current);
    }
    drawn();
}

// The back end whose pause delay takes: the open one, or before any opened, the first the
// program would try.
const kit::Backend* pacer() {
    if (core.chosen) return core.chosen;
    static const kit::Backend* const first = [] {
        kit::Backends all = kit::platformbackends();
        return all.empty() ? nullptr : all.front();
    }();
    return first;
}

}  // namespace

namespace kit {

void atclose(void (*hook)()) {
    core.closehook.store(hook);
}

void closewindow() {
    endonclose();
}

[[noreturn]] void lostdisplay(const std::string& reason) {
    // Only the first report speaks; any other thread waits for it to end the process.
    if (core.reported.exchange(true))
        for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));
    reporterror(reason.c_str());
    // The program finishes what it must, as on a close; it may end the process itself.
    if (auto hook = core.closehook.load()) hook();
    std::_Exit(1);
}

int open(int width, int height, const char* title, int left, int top, bool closeflag) {
    if (!title) title = "";
    if (core.windowup) {
        reporterror("a window is already open");
        return -1;
    }
    if (width <= 0 || height <= 0) {
        reporterror("the window needs a positive width and height");
        return -1;
    }
    core.closeends = closeflag;
    std::string reasons;
    bool up = false;
    for (const Backend* backend : platformbackends()) {
        core.chosen = backend;
        std::string failure = backend->windowthread
                                  ? openonwindowthread(title, left, top, width, height)
                                  : openhere(title, left, top, width, height);
        up = failure.empty();
        if (up) break;
        reasons += (reasons.empty() ? "" : "; ") + failure;
    }
    if (!up) {
        core.chosen = nullptr;
        reporterror(reasons.empty() ? "there is nothing to open a window on" : reasons.c_str());
        return -1;
    }
    auto fresh = std::make_unique<Picture>(width, height);
    {
        std::lock_guard<std::mutex> hold(core.picturelock);
        core.current = std::move(fresh);
        core.drawn.clear();
    }
    // Without a screen there is only the picture: each call starts a fresh one.
    if (core.shows == Shows::nothing) return 0;
    {
        std::lock_guard<std::mutex> hold(core.picturelock);
        int cols = core.current->tilecols(), rows = core.current->tilerows();
        core.slot.masks.assign(static_cast<std::size_t>(cols) * rows, 0);
        core.slot.listed.assign(static_cast<std::size_t>(cols) * rows, 0);
        core.slot.pending.clear();
        core.slot.lastdelay = Clock::now();
    }
    core.windowup = true;
    std::atexit(stopwindow);
    return 0;
}

void clear() {
    draw([](Picture& p) {
        p.clear();
        core.drawn.clear();
    });
}

void line(int x1, int y1, int x2, int y2) {
    draw([=](Picture& p) {
        p.line(x1, y1, x2, y2);
        core.drawn.line(x1, y1, x2, y2);
    });
}

void circle(int x, int y, int radius) {
    draw([=](Picture& p) {
        p.circle(x, y, radius);
        core.drawn.circle(x, y, radius);
    });
}

const Shapes& presentedshapes() {
    return core.screen.shapes;
}

void settitle(const std::string& title) {
    if (!core.windowup || !core.chosen->retitle) return;
    {
        std::lock_guard<std::mutex> hold(core.titling.lock);
        core.titling.wanted = title;
        core.titling.changed = true;
    }
    if (!core.chosen->windowthread) return retitle();
    if (core.chosen->wake) core.chosen->wake();
}

// Publishes the picture as it stands into the frame slot, tile by changed tile, and shows it,
// then pauses. A frame that changed nothing on screen does not wake the window.
void endframe(int ms) {
    auto called = Clock::now();
    endreads();
    if (core.windowup) {
        bool published = false;
        {
            std::lock_guard<std::mutex> hold(core.picturelock);
            published = publish(*core.current);
            core.slot.lastdelay = Clock::now();
        }
        if (published && core.shows == Shows::programthread) {
            std::lock_guard<std::mutex> hold(core.showlock);
            show([](Clock::time_point) {});
        } else if (published && core.chosen->wake) {
            core.chosen->wake();
        }
    }
    const Backend* pacing = pacer();
    if (pacing && pacing->pause) pacing->pause(ms, called);
    // The motion that came during the pause, for the frame that starts now.
    if (core.windowup && core.shows == Shows::programthread && core.chosen->takemotion)
        core.chosen->takemotion();
}

int keyhit() {
    return keywaiting() ? 1 : 0;
}

int nextkey() {
    int key = 0;
    const Backend* b = core.chosen;
    // With no window thread the window's events come only while the program pauses.
    bool pausing = core.windowup && b && !b->windowthread && b->pause;
    if (!pausing) {
        takekey(key, std::chrono::milliseconds(-1));
        return key;
    }
    while (!takekey(key, std::chrono::milliseconds(0))) {
        b->pause(10, Clock::now());
        if (b->takemotion) b->takemotion();
    }
    return key;
}

void showpicture() {
    if (!core.windowup) return;
    bool published = false;
    {
        std::lock_guard<std::mutex> hold(core.picturelock);
        published = publish(*core.current);
    }
    if (published && core.shows == Shows::programthread) {
        std::lock_guard<std::mutex> hold(core.showlock);
        show([](Clock::time_point) {});
    } else if (published && core.chosen->wake) {
        core.chosen->wake();
    }
}

Woke awaitinput(bool pointer) {
    showpicture();
    const Backend* b = core.chosen;
    // With no window thread the window's events come only while the program pauses.
    bool pausing = core.windowup && b && !b->windowthread && b->pause;
    for (;;) {
        if (keywaiting()) return Woke::key;
        if (takewake()) return Woke::wake;
        if (pointer && pointerplaced()) return Woke::pointer;
        if (pausing) {
            b->pause(10, Clock::now());
            if (b->takemotion) b->takemotion();
        } else {
            awaitkeyorwake(pointer ? pointerplaced : nullptr);
        }
    }
}

const Picture& currentpicture() {
    std::lock_guard<std::mutex> hold(core.picturelock);
    if (!core.current) nowindow();
    return *core.current;
}

}  // namespace kit
