#include "app/controls.h"

#include "kit/closing.h"
#include "kit/graphics.h"

Controls::Ask Controls::take() {
    // A special key's code comes after a 0.
    int code = getch();
    bool special = code == 0;
    if (special) code = getch();
    Ask ask = Ask::nothing;
    if (special) {
        if (code == keyright) ask = Ask::step;
        if (code == keyleft) ask = Ask::back;
        if (code == keyhome) ask = Ask::first;
        if (code == keyend) ask = Ask::last;
        if (code == keypageup) ask = Ask::earlier;
        if (code == keypagedown) ask = Ask::later;
    } else {
        if (code == 'r' || code == 'R') ask = Ask::restart;
        if (code == keyspace) ask = Ask::pause;
        if (code == '.') ask = Ask::step;
        if (code == ',') ask = Ask::back;
        if (code == '-') ask = Ask::slower;
        if (code == '+' || code == '=') ask = Ask::faster;
        if (code == keyescape) ask = Ask::close;
    }
    if (ask == Ask::pause) {
        still = !still;
        if (onchange) onchange();
    }
    if (ask == Ask::slower) speed.slower();
    if (ask == Ask::faster) speed.faster();
    return ask;
}

namespace {

// The move in time a key asks for; Next::frame for none.
Controls::Next move(Controls::Ask ask) {
    using Ask = Controls::Ask;
    using Next = Controls::Next;
    switch (ask) {
        case Ask::back:
            return Next::back;
        case Ask::first:
            return Next::first;
        case Ask::last:
            return Next::last;
        case Ask::earlier:
            return Next::earlier;
        case Ask::later:
            return Next::later;
        default:
            return Next::frame;
    }
}

}  // namespace

Controls::Next Controls::between() {
    if (held != Next::frame) {
        Next next = held;
        held = Next::frame;
        return next;
    }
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
        Next to = move(ask);
        // One frame back is for a paused player, which shows each frame it goes back to.
        if (to == Next::back && !still) to = Next::frame;
        if (to != Next::frame) {
            if (!again) return to;
            held = to;
            break;
        }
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
        Next to = move(ask);
        // The last frame is where it holds already.
        if (to != Next::frame && to != Next::last && to != Next::later) return to;
    }
}
