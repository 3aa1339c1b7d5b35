#pragma once

#include <chrono>

// The keyboard queue behind kbhit and getch, in the style of a PC's keyboard buffer: ordinary
// keys are their character code, a special key (an arrow) is 0 followed by its code. The queue
// holds a few seconds of typing at most; keys pressed while it is full are dropped, as a full
// keyboard buffer drops them, so a program that never reads its keys never grows. Esc is kept
// even then, since it asks the program to close: it comes after the keys queued before it, and
// keys pressed after it are dropped until it is taken.
namespace kit {

// For the back ends, from any thread: an ordinary key, its character code 1..255 (Esc 27,
// Enter 13, Space 32). Other values are ignored.
void presskey(int character);
// A special key, its code 1..255 (the arrows: up 72, left 75, right 77, down 80): getch gives 0
// on one call and the code on the next. Other values are ignored.
void pressspecial(int code);

// How many entries the queue holds; a special key takes two.
constexpr int keyroom = 64;

// For the kit's core: whether a key waits, and the next one, waiting up to `limit` for one
// (a negative limit: without end). False when none came in time.
bool keywaiting();
bool takekey(int& key, std::chrono::milliseconds limit);

// Wakes a program that waits between frames (kit/waiting.h), from any thread, though no key
// came: one wake ends one wait, and a wake asked for while nothing waits ends the next.
void wakeprogram();

// For the kit: whether a wake was asked for since the last call, taken; a wait for a key, a wake
// or `also` (if not null) to hold, which stirwaiting asks the waiter to look at again.
bool takewake();
void awaitkeyorwake(bool (*also)());
void stirwaiting();

}  // namespace kit
