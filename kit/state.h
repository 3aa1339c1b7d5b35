#pragma once

#include <cstdint>
#include <mutex>
#include <vector>

#include "kit/picture.h"
#include "kit/pointer.h"

// The kit's shared state: the picture the drawing calls draw on, the pointer the window records,
// and the errors. The picture is guarded by one lock, so a window thread may read it while the
// program draws; the core (kit/core.cpp) keeps its frame slot under the same lock.
namespace kit {

// A black picture of the given size replaces any earlier one.
void openpicture(int width, int height);

// The drawing calls. With no picture open they report the no-window error and exit with status 1,
// since the program has nothing to draw on and no way to learn it.
void drawclear();
void drawline(int x1, int y1, int x2, int y2);
void drawcircle(int x, int y, int radius);

// Use the picture only while holding picturelock(); picture() is null while none is open.
std::mutex& picturelock();
Picture* picture();

// mousex and mousey: the pointer as kit::setpointer (kit/pointer.h) last placed it, each read
// noted for the frame's record (kit/readlog.h).
int pointerx();
int pointery();
// Where kit::setpointer last placed the pointer, with no read noted: for handing it to another
// program that carries on the same session.
void placedpointer(int& x, int& y);

// Prints "Error: " and the reason on standard error.
void reporterror(const char* reason);
// Reports drawing with no window open and ends the process with status 1.
[[noreturn]] void nowindow();

}  // namespace kit
