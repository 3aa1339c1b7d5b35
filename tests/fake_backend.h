#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "kit/backend.h"

// A back end with no window, for testing the kit's core: it keeps what present showed as a
// screen of its own, and the test plays the user and the window system. It has a window thread
// unless the environment asks for one thread alone (FAKE_ONE_THREAD=1).
namespace fake {

// The next open fails with this reason (empty: it succeeds).
void failopen(const std::string& reason);
// What the window shows now, 0x00RRGGBB row by row; empty before the window is open.
std::vector<std::uint32_t> screen();
// How many presents there were, and the rectangles of the latest.
long presents();
std::vector<kit::Rect> lastrects();
// What open was asked for, as "title left top width height".
std::string opened();
// The user asks to close the window; true once the window thread has taken the request.
bool requestclose(std::chrono::milliseconds limit);
// The next pause presses this key, as a page on one thread hears of keys only while its program
// pauses.
void pressinpause(int key);
// How many pauses there were.
long pauses();
// Whether the core runs a window thread for this back end.
bool windowthread();

}  // namespace fake
