#include "kit/web/page.h"

#include <emscripten.h>

#include "kit/keys.h"
#include "kit/pointer.h"

extern "C" {
// kit/web/page.js
int kit_web_opencanvas(const char* title, const void* shown);
}

// The page's pointer listening (kit_web_listen) calls it on the page's thread.
extern "C" EMSCRIPTEN_KEEPALIVE void kit_web_pointer(int x, int y) {
    kit::setpointer(x, y);
}

// The page's keys (kit_web_listen) and its buttons (Module.kitPress) call these on the page's
// thread: an ordinary key's character code, or a special key's code.
extern "C" EMSCRIPTEN_KEEPALIVE void kit_web_key(int character) {
    kit::presskey(character);
}

extern "C" EMSCRIPTEN_KEEPALIVE void kit_web_specialkey(int code) {
    kit::pressspecial(code);
}

namespace kit::web {

bool opencanvas(const char* title, const void* shown) {
    return kit_web_opencanvas(title, shown) != 0;
}

}  // namespace kit::web
