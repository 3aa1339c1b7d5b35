#include "kit/pointer.h"

#include <atomic>

#include "kit/keys.h"
#include "kit/readlog.h"

namespace kit {
namespace {

struct Place {
    std::atomic<int> x{0};
    std::atomic<int> y{0};
    std::atomic<bool> placed{false};
};
Place place;

}  // namespace

// The two halves are separate atomics: a reader may see x from one move and y from the next,
// which is no worse than reading the pointer twice.
void setpointer(int x, int y) {
    place.x.store(x, std::memory_order_relaxed);
    place.y.store(y, std::memory_order_relaxed);
    // Only the first placing wakes a program waiting for it (kit/waiting.h).
    if (!place.placed.load() && !place.placed.exchange(true)) stirwaiting();
}

int pointerx() {
    return noteread(Axis::x, place.x.load(std::memory_order_relaxed));
}
int pointery() {
    return noteread(Axis::y, place.y.load(std::memory_order_relaxed));
}

bool pointerplaced() {
    return place.placed.load();
}

void resetpointer() {
    place.x.store(0);
    place.y.store(0);
    place.placed.store(false);
}

void placedpointer(int& x, int& y) {
    x = place.x.load(std::memory_order_relaxed);
    y = place.y.load(std::memory_order_relaxed);
}

}  // namespace kit
