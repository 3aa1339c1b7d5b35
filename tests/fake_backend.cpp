/*
 * Keeps a window's state in memory behind one mutex, reached from two sides. The test's side sets
 * up what is to happen and reads back what did; the kit's side is a table of functions that
 * platformbackends() hands over. Both the window thread's waiting and the test's waiting for a
 * close go through one condition variable. Pixels exist only after a successful open, which
 * present then overwrites in part.
 */
#include "tests/fake_backend.h"

#include "kit/keys.h"

#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>

namespace {

std::mutex lock;
// Signalled for a wake, for a close asked for and for a close taken, so waiters test a predicate
// and signals go to all of them.
std::condition_variable changed;
std::string failure;
std::string request;
std::vector<std::uint32_t> onscreen;
std::vector<kit::Rect> rects;
long count = 0;
// Stays set until wait clears it, so a wake that comes before the wait is not lost.
bool woken = false;
bool closing = false;
bool closetaken = false;
int pausekey = 0;
long pausecount = 0;

}  // namespace

namespace fake {

void failopen(const std::string& reason) {
    std::lock_guard<std::mutex> hold(lock);
    failure = reason;
}

std::vector<std::uint32_t> screen() {
    std::lock_guard<std::mutex> hold(lock);
    return onscreen;
}

long presents() {
    std::lock_guard<std::mutex> hold(lock);
    return count;
}

std::vector<kit::Rect> lastrects() {
    std::lock_guard<std::mutex> hold(lock);
    return rects;
}

std::string opened() {
    std::lock_guard<std::mutex> hold(lock);
    return request;
}

bool requestclose(std::chrono::milliseconds limit) {
    std::unique_lock<std::mutex> hold(lock);
    closing = true;
    closetaken = false;
    changed.notify_all();
    // Waiting releases the lock, which lets wait take the request and set closetaken. On a timeout
    // closing stays set, and a later wait still returns close.
    return changed.wait_for(hold, limit, [] { return closetaken; });
}

void pressinpause(int key) {
    std::lock_guard<std::mutex> hold(lock);
    pausekey = key;
}

long pauses() {
    std::lock_guard<std::mutex> hold(lock);
    return pausecount;
}

}  // namespace fake

namespace {

std::string open(const char* title, int left, int top, int width, int height) {
    std::lock_guard<std::mutex> hold(lock);
    // Recorded before the failure check, so a refused open can be read back too.
    request = std::string(title) + " " + std::to_string(left) + " " + std::to_string(top) + " " +
              std::to_string(width) + " " + std::to_string(height);
    if (!failure.empty()) return failure;
    onscreen.assign(static_cast<std::size_t>(width) * height, 0);
    return {};
}

void present(const std::uint32_t* pixels, int width, int, const kit::Rect* r, int n) {
    std::lock_guard<std::mutex> hold(lock);
    rects.assign(r, r + n);
    // Only the rectangles are copied and the other pixels keep their old values. Nothing is
    // clipped: in a picture 800 wide, a rectangle at x 10, y 2 starts at index 1610.
    for (const kit::Rect& one : rects)
        for (int y = one.y; y < one.y + one.height; ++y)
            std::memcpy(onscreen.data() + static_cast<std::size_t>(y) * width + one.x,
                        pixels + static_cast<std::size_t>(y) * width + one.x,
                        static_cast<std::size_t>(one.width) * sizeof(std::uint32_t));
    ++count;
}

kit::Event wait(int timeoutms, bool) {
    std::unique_lock<std::mutex> hold(lock);
    auto ready = [] { return woken || closing; };
    if (timeoutms < 0)
        changed.wait(hold, ready);
    else
        changed.wait_for(hold, std::chrono::milliseconds(timeoutms), ready);
    // One wait uses up the wake, even when it returns close. A timeout and a wake both give none.
    woken = false;
    if (!closing) return kit::Event::none;
    closing = false;
    closetaken = true;
    changed.notify_all();
    return kit::Event::close;
}

void wake() {
    std::lock_guard<std::mutex> hold(lock);
    woken = true;
    changed.notify_all();
}

void pause(int ms, std::chrono::steady_clock::time_point from) {
    int key = 0;
    {
        std::lock_guard<std::mutex> hold(lock);
        ++pausecount;
        // Takes the key and leaves 0, so it is pressed in one pause only.
        std::swap(key, pausekey);
    }
    // Pressed after the lock is released: the mutex is not recursive, so a call from there back to
    // wake would deadlock.
    if (key) kit::presskey(key);
    // Counted from the given moment: 10 ms from a point 4 ms ago sleeps about 6.
    if (ms > 0) std::this_thread::sleep_until(from + std::chrono::milliseconds(ms));
}

bool environment(const char* name) {
    const char* value = std::getenv(name);
    return value && std::string(value) == "1";
}

// The kit's rules are tested three ways, as the environment asks: the window thread showing the
// frames; the program's thread showing them beside a window thread, as the desktop window may
// have it; and the program's thread alone, with no window thread, as a page on one thread has it.
kit::Backend describe() {
    // Tested first, so FAKE_PROGRAM_SHOWS has no effect with one thread.
    if (environment("FAKE_ONE_THREAD"))
        return {"fake",  false,   kit::Shows::programthread,
                open,    nullptr, present,
                nullptr, nullptr, nullptr,
                pause,   nullptr};
    return {
        "fake",
        true,
        environment("FAKE_PROGRAM_SHOWS") ? kit::Shows::programthread : kit::Shows::windowthread,
        open,
        nullptr,
        present,
        wait,
        nullptr,
        wake,
        pause,
        nullptr};
}

}  // namespace

namespace fake {

bool windowthread() {
    return kit::platformbackends().front()->windowthread;
}

}  // namespace fake

kit::Backends kit::platformbackends() {
    // Built at the first call, so the environment must be set before it; later changes are not
    // seen.
    static const kit::Backend fake = describe();
    return {&fake};
}
