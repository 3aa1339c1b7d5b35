#include "kit/headless.h"

#include <mutex>

#include "kit/backend.h"
#include "kit/state.h"

// Nothing else draws on a headless picture, so the reference stays good to read on the
// program's thread until its next drawing call or initwindow.
const Picture& headless_picture() {
    std::lock_guard<std::mutex> hold(kit::picturelock());
    const Picture* picture = kit::picture();
    if (!picture) kit::nowindow();
    return *picture;
}

// Nothing to open or show, no window thread, and no pause.
namespace kit::backend {

bool threaded() {
    return false;
}
std::string open(const char*, int, int, int, int) {
    return {};
}
std::uint32_t* canvas(int, int) {
    return nullptr;
}
void present(const std::uint32_t*, int, int, const Rect*, int) {}
bool programshows() {
    return false;
}

void takemotion() {}

Event wait(int, bool) {
    return Event::none;
}
void wake() {}
void pause(int, std::chrono::steady_clock::time_point) {}
void close() {}

}  // namespace kit::backend
