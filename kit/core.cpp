#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "kit/backend.h"
#include "kit/canvas.h"
#include "kit/core.h"
#include "kit/graphics.h"

// The kit's face, once for every back end, and every rule of the kit:
// - one window at a time, of a positive size;
// - the window shows whole frames: delay publishes the finished frame into the frame slot, and
//   the window thread takes it from there, so a frame being drawn is never shown;
// - after stalems with no delay the window shows the live picture, so drawing reaches the
//   screen without any call of the program's own;
// - a close request ends the process with status 0, or is ignored when closeflag is false;
// - a lost display ends it with one error line and status 1.
// Only the tiles that changed are copied into the slot and shown.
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
    BigBuffer<std::uint32_t> pixels;
    // Tiles of pixels published since the window thread last took the slot.
    std::vector<unsigned char> tiles;
    bool full = false;
    Clock::time_point lastdelay;
    bool stopping = false;
    // The tiles one delay found changed; kept to spare an allocation per frame.
    std::vector<unsigned char> fresh;
};
Slot slot;

std::thread windowthread;
bool windowup = false;
std::atomic<bool> closeends{true};
// Set while the window thread waits with no time limit for lack of news: the next drawing call
// wakes it, so a picture drawn long after the last delay still reaches the screen.
std::atomic<bool> sleeping{false};

std::vector<std::string>* calls = nullptr;
std::function<void()> pointerhook;

template <typename... Args>
void note(const char* name, Args... args) {
    if (!calls) return;
    std::string text = std::string(name) + "(";
    const char* sep = "";
    ((text += sep, text += std::to_string(args), sep = ","), ...);
    (void)sep;
    calls->push_back(text + ")");
}

// Copies the marked tiles from one picture-sized buffer to another. A tile row is a few words,
// so a plain loop beats a call to memcpy.
void copytiles(const std::uint32_t* from, std::uint32_t* to, int width, int height,
               const std::vector<unsigned char>& tiles, int cols) {
    constexpr int t = Framebuffer::tile;
    for (std::size_t i = 0; i < tiles.size(); ++i) {
        if (!tiles[i]) continue;
        int x = static_cast<int>(i % cols) * t, y = static_cast<int>(i / cols) * t;
        int h = std::min(t, height - y);
        if (x + t <= width) {
            for (int row = y; row < y + h; ++row) {
                std::size_t at = static_cast<std::size_t>(row) * width + x;
                for (int k = 0; k < t; ++k) to[at + k] = from[at + k];
            }
        } else {
            for (int row = y; row < y + h; ++row) {
                std::size_t at = static_cast<std::size_t>(row) * width + x;
                for (int k = 0; k < width - x; ++k) to[at + k] = from[at + k];
            }
        }
    }
}

// Runs of marked tiles along each row of tiles, as rectangles of pixels.
void torects(const std::vector<unsigned char>& tiles, int cols, int width, int height,
             std::vector<kit::Rect>& rects) {
    constexpr int t = Framebuffer::tile;
    int rows = cols ? static_cast<int>(tiles.size()) / cols : 0;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols;) {
            if (!tiles[static_cast<std::size_t>(r) * cols + c]) {
                ++c;
                continue;
            }
            int start = c;
            while (c < cols && tiles[static_cast<std::size_t>(r) * cols + c]) ++c;
            int x = start * t, y = r * t;
            rects.push_back({x, y, std::min(c * t, width) - x, std::min(y + t, height) - y});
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
    // What the window shows: the back end's own buffer when it offers one, else this.
    BigBuffer<std::uint32_t> own;
    std::uint32_t* shown = nullptr;
    std::vector<unsigned char> showtiles;
    std::vector<kit::Rect> rects;
    Clock::time_point lastlive{};
    bool showinglive = false;
    for (;;) {
        int timeout = -1;
        rects.clear();
        std::uint32_t* target = kit::backend::canvas(width, height);
        if (!target) {
            if (own.empty()) own.assign(static_cast<std::size_t>(width) * height, 0);
            target = own.data();
        }
        bool unknown = target != shown;
        shown = target;
        {
            std::lock_guard<std::mutex> hold(kit::picturelock());
            if (slot.stopping) return;
            Framebuffer* picture = kit::picture();
            int cols = picture ? picture->tilecols() : 0;
            showtiles.assign(slot.tiles.size(), 0);
            if (unknown) {
                // A buffer new to this thread gets the whole of what the window should show.
                showinglive = showinglive && !slot.full && picture;
                const std::uint32_t* from = showinglive ? picture->pixels() : slot.pixels.data();
                if (!slot.pixels.empty())
                    std::memcpy(shown, from, slot.pixels.size() * sizeof(std::uint32_t));
                else
                    std::fill(shown, shown + static_cast<std::size_t>(width) * height,
                              Framebuffer::black);
                slot.full = false;
                slot.tiles.assign(slot.tiles.size(), 0);
                rects.push_back({0, 0, width, height});
            } else if (slot.full) {
                copytiles(slot.pixels.data(), shown, width, height, slot.tiles, cols);
                showtiles.swap(slot.tiles);
                slot.tiles.assign(showtiles.size(), 0);
                slot.full = false;
                showinglive = false;
            }
            auto now = Clock::now();
            bool stalled = now - slot.lastdelay > stale;
            if (picture && stalled && picture->hasnews() && now - lastlive >= live) {
                picture->takechanges(slot.fresh);
                copytiles(picture->pixels(), shown, width, height, slot.fresh, cols);
                for (std::size_t i = 0; i < slot.fresh.size(); ++i) showtiles[i] |= slot.fresh[i];
                lastlive = now;
                showinglive = true;
            }
            if (!unknown) torects(showtiles, cols, width, height, rects);
            if (!stalled)
                // The next delay wakes this thread sooner, unless the program stops calling it.
                timeout =
                    millisecondsuntil(slot.lastdelay + stale + std::chrono::milliseconds(1), now);
            else if (picture && picture->hasnews())
                timeout = millisecondsuntil(lastlive + live, now);
            else
                sleeping.store(true);
        }
        if (!rects.empty())
            kit::backend::present(shown, width, height, rects.data(),
                                  static_cast<int>(rects.size()));
        kit::backend::Event e = kit::backend::wait(timeout);
        sleeping.store(false);
        // Closing ends the process at once, wherever the program is; no destructor may run
        // under a program that is still drawing, so none runs.
        if (e == kit::backend::Event::close && closeends.load()) std::_Exit(0);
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

void logcalls(std::vector<std::string>* log) {
    calls = log;
}

void onpointerread(std::function<void()> hook) {
    pointerhook = std::move(hook);
}

[[noreturn]] void lostdisplay(const std::string& reason) {
    static std::atomic<bool> reported{false};
    // Only the first report speaks; any other thread waits for it to end the process.
    if (reported.exchange(true))
        for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));
    reporterror(reason.c_str());
    std::_Exit(1);
}

}  // namespace kit

int initwindow(int width, int height, const char* title, int left, int top, bool dbflag,
               bool closeflag) {
    if (!title) title = "";
    if (calls)
        calls->push_back("initwindow(" + std::to_string(width) + "," + std::to_string(height) +
                         "," + title + "," + std::to_string(left) + "," + std::to_string(top) +
                         "," + std::to_string(dbflag) + "," + std::to_string(closeflag) + ")");
    // The window always shows a finished frame, so double buffering has nothing to switch.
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
        kit::picture()->tracktiles();
        int cols = kit::picture()->tilecols(), rows = kit::picture()->tilerows();
        slot.pixels.assign(static_cast<std::size_t>(width) * height, Framebuffer::black);
        slot.tiles.assign(static_cast<std::size_t>(cols) * rows, 0);
        slot.full = false;
        slot.lastdelay = Clock::now();
    }
    windowup = true;
    std::atexit(stopwindow);
    return 0;
}

void cleardevice() {
    note("cleardevice");
    kit::drawclear();
    drawn();
}

void line(int x1, int y1, int x2, int y2) {
    note("line", x1, y1, x2, y2);
    kit::drawline(x1, y1, x2, y2);
    drawn();
}

void circle(int x, int y, int radius) {
    note("circle", x, y, radius);
    kit::drawcircle(x, y, radius);
    drawn();
}

// Publishes the picture as it stands into the frame slot, tile by changed tile, then pauses.
void delay(int ms) {
    note("delay", ms);
    if (windowup) {
        bool published = false;
        {
            std::lock_guard<std::mutex> hold(kit::picturelock());
            Framebuffer* picture = kit::picture();
            if (picture->hasnews()) {
                picture->takechanges(slot.fresh);
                copytiles(picture->pixels(), slot.pixels.data(), picture->width(),
                          picture->height(), slot.fresh, picture->tilecols());
                for (std::size_t i = 0; i < slot.fresh.size(); ++i) slot.tiles[i] |= slot.fresh[i];
                slot.full = published = true;
            }
            slot.lastdelay = Clock::now();
        }
        if (published) kit::backend::wake();
    }
    kit::backend::pause(ms);
}

int mousex() {
    if (pointerhook) pointerhook();
    int x = kit::pointerx();
    note("mousex");
    return x;
}

int mousey() {
    if (pointerhook) pointerhook();
    int y = kit::pointery();
    note("mousey");
    return y;
}
