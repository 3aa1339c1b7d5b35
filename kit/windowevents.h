#pragma once

#include <cstddef>

#include "kit/backend.h"

// What the desktop windows' back ends make of their window system's events, the same for each.
namespace kit {

// What the events handled so far ask of the core: a close before a repaint.
struct Asked {
    bool close = false;
    bool uncovered = false;
    Event event() const {
        return close ? Event::close : uncovered ? Event::uncovered : Event::none;
    }
};

// A special key a program may read (kit/keycodes.h), by a window system's names for it: the key
// itself and the keypad's key that stands for it with Num Lock off.
template <typename Name>
struct SpecialKey {
    Name key;
    Name keypad;
    int code;
};

// The code of the special key that `name` names in a window system's table of them; 0 for any
// other key.
template <typename Name, std::size_t count>
int specialcode(Name name, const SpecialKey<Name> (&keys)[count]) {
    for (const SpecialKey<Name>& k : keys)
        if (name == k.key || name == k.keypad) return k.code;
    return 0;
}

}  // namespace kit
