#include "app/controls.h"

#include "kit/closing.h"
#include "kit/graphics.h"

Controls::Ask Controls::take() {
    // A special key's code comes after a 0.
    int code = getch();
    bool special = code == 0;
    if (special) code = getch();
    Ask ask = Ask::nothing;
    if (!special && (code == 'r' || code == 'R')) ask = Ask::restart;
    if (!special && code == keyspace) ask = Ask::pause;
    if (special ? code == keyright : code == '.') ask = Ask::step;
    if (!special && code == keyescape) ask = Ask::close;
    if (ask == Ask::pause) {
        still = !still;
        if (onchange) onchange();
    }
    return ask;
}

Controls::Next Controls::between() {
    bool again = false;
    for (;;) {
        // Running, only the keys that already wait are taken: no key, no wait.
        if (!still && !kbhit()) break;
        Ask ask = take();
        if (ask == Ask::close) kit::closewindow();
        if (ask == Ask::restart) {
            again = true;
            if (still) break;
        }
        if (still && ask == Ask::step) break;
    }
    return again ? Next::restart : Next::frame;
}

Controls::Next Controls::atend() {
    for (;;) {
        Ask ask = take();
        if (ask == Ask::close) kit::closewindow();
        if (ask == Ask::restart) {
            still = false;
            if (onchange) onchange();
            return Next::restart;
        }
    }
}
