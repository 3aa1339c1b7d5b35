/*
 * Holds the one picture and the pointer position that the whole program shares. Drawing calls pass
 * through draw, which locks, checks that a picture exists and then runs the operation; the pointer
 * stays outside that lock, in atomics.
 */
#include "kit/state.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "kit/readlog.h"

namespace kit {
namespace {

std::mutex lock;
std::unique_ptr<Picture> current;
std::atomic<int> px{0};
std::atomic<int> py{0};

template <typename Draw>
void draw(Draw d) {
    // This mutex is not recursive: a thread already holding picturelock() must not make a drawing
    // call.
    std::lock_guard<std::mutex> hold(lock);
    if (!current) nowindow();
    d(*current);
}

}  // namespace

void nowindow() {
    reporterror("Drawing operation was attempted when there was no current window.");
    // _Exit runs no static destructors or atexit handlers, so the process can end while draw still
    // holds the lock.
    std::_Exit(1);
}

void openpicture(int width, int height) {
    // Built before locking, so other threads don't wait for the allocation. The assignment
    // destroys the old picture, and pointers from picture() die with it.
    auto fresh = std::make_unique<Picture>(width, height);
    std::lock_guard<std::mutex> hold(lock);
    current = std::move(fresh);
}

void drawclear() {
    draw([](Picture& f) { f.clear(); });
}

void drawline(int x1, int y1, int x2, int y2) {
    draw([=](Picture& f) { f.line(x1, y1, x2, y2); });
}

void drawcircle(int x, int y, int radius) {
    draw([=](Picture& f) { f.circle(x, y, radius); });
}

std::mutex& picturelock() {
    return lock;
}

Picture* picture() {
    return current.get();
}

// The two halves are separate atomics: a reader may see x from one move and y from the next,
// which is no worse than reading the pointer twice.
void setpointer(int x, int y) {
    px.store(x, std::memory_order_relaxed);
    py.store(y, std::memory_order_relaxed);
}

int pointerx() {
    // The caller gets noteread's answer, which during a replay can differ from px.
    return noteread(Axis::x, px.load(std::memory_order_relaxed));
}
int pointery() {
    return noteread(Axis::y, py.load(std::memory_order_relaxed));
}

void placedpointer(int& x, int& y) {
    x = px.load(std::memory_order_relaxed);
    y = py.load(std::memory_order_relaxed);
}

void reporterror(const char* reason) {
    std::fprintf(stderr, "Error: %s\n", reason);
    std::fflush(stderr);
}

}  // namespace kit
