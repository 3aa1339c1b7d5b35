#include "kit/pointer.h"

#include <atomic>

#include "kit/readlog.h"

namespace kit {
namespace {

std::atomic<int> px{0};
std::atomic<int> py{0};

}  // namespace

// The two halves are separate atomics: a reader may see x from one move and y from the next,
// which is no worse than reading the pointer twice.
void setpointer(int x, int y) {
    px.store(x, std::memory_order_relaxed);
    py.store(y, std::memory_order_relaxed);
}

int pointerx() {
    return noteread(Axis::x, px.load(std::memory_order_relaxed));
}
int pointery() {
    return noteread(Axis::y, py.load(std::memory_order_relaxed));
}

void placedpointer(int& x, int& y) {
    x = px.load(std::memory_order_relaxed);
    y = py.load(std::memory_order_relaxed);
}

}  // namespace kit
