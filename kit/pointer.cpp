#include "kit/pointer.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

#include "kit/core.h"
#include "kit/keys.h"
#include "kit/readlog.h"

namespace kit {
namespace {

std::atomic<int> px{0};
std::atomic<int> py{0};
std::atomic<bool> placed{false};
std::atomic<void (*)()> holding{nullptr};
// Wakes awaitplacing at the first placing.
std::mutex placing;
std::condition_variable firstplaced;

// A read while the reads are held and the pointer was never placed shows the picture and waits;
// a frame whose reads are given (a replay) takes nothing of the pointer and goes on.
void hold() {
    void (*wait)() = holding.load();
    if (!wait || placed.load() || readsgiven()) return;
    kit::showpicture();
    while (!placed.load()) wait();
}

}  // namespace

// The two halves are separate atomics: a reader may see x from one move and y from the next,
// which is no worse than reading the pointer twice.
void setpointer(int x, int y) {
    px.store(x, std::memory_order_relaxed);
    py.store(y, std::memory_order_relaxed);
    // Only the first placing takes the lock.
    if (!placed.load() && !placed.exchange(true)) {
        std::lock_guard<std::mutex> hold(placing);
        firstplaced.notify_all();
    }
}

int pointerx() {
    hold();
    return noteread(Axis::x, px.load(std::memory_order_relaxed));
}
int pointery() {
    hold();
    return noteread(Axis::y, py.load(std::memory_order_relaxed));
}

bool pointerplaced() {
    return placed.load();
}

void holdreads(void (*wait)()) {
    holding.store(wait);
}

bool awaitpointerorkey() {
    void (*wait)() = holding.load();
    if (!wait || placed.load()) return true;
    kit::showpicture();
    while (!placed.load() && !keywaiting()) wait();
    return placed.load();
}

void awaitplacing(int ms) {
    std::unique_lock<std::mutex> wait(placing);
    firstplaced.wait_for(wait, std::chrono::milliseconds(ms), [] { return placed.load(); });
}

void placedpointer(int& x, int& y) {
    x = px.load(std::memory_order_relaxed);
    y = py.load(std::memory_order_relaxed);
}

}  // namespace kit
