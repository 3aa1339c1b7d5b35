#include "kit/headless.h"

#include "kit/backend.h"
#include "kit/core.h"

// Nothing else draws on a headless picture, so the reference stays good to read on the
// program's thread until its next drawing call or initwindow.
const Picture& headless_picture() {
    return kit::currentpicture();
}

namespace kit {

// Nothing to open or show, no window thread, and no pause.
const Backend& headlessbackend() {
    static const Backend headless{
        "headless",
        false,  // windowthread
        Shows::nothing,
        nullptr,  // open
        nullptr,  // pixelbuffer
        nullptr,  // present
        nullptr,  // wait
        nullptr,  // takemotion
        nullptr,  // wake
        nullptr,  // pause
        nullptr,  // close
    };
    return headless;
}

// A program that links the headless back end has no other.
Backends platformbackends() {
    return {&headlessbackend()};
}

}  // namespace kit
