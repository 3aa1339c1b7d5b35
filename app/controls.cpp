#include "app/controls.h"

#include "kit/closing.h"
#include "kit/graphics.h"

namespace {

// One key as getch gives it: a special key's code comes after a 0.
struct Key {
    bool special;
    int code;

    bool restart() const { return !special && (code == 'r' || code == 'R'); }
    bool pause() const { return !special && code == keyspace; }
    bool step() const { return special ? code == keyright : code == '.'; }
    bool close() const { return !special && code == keyescape; }
};

Key nextkey() {
    int code = getch();
    if (code != 0) return {false, code};
    return {true, getch()};
}

}  // namespace

Controls::Next Controls::between() {
    bool again = false;
    for (;;) {
        // Running, only the keys that already wait are taken: no key, no wait.
        if (!still && !kbhit()) break;
        Key key = nextkey();
        if (key.close()) kit::closewindow();
        if (key.pause()) still = !still;
        if (key.restart()) {
            again = true;
            if (still) break;
        }
        if (still && key.step()) break;
    }
    return again ? Next::restart : Next::frame;
}

Controls::Next Controls::atend() {
    for (;;) {
        Key key = nextkey();
        if (key.close()) kit::closewindow();
        if (key.restart()) {
            still = false;
            return Next::restart;
        }
    }
}
