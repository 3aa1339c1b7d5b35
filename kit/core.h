#pragma once

#include "kit/picture.h"

// The kit's core: what each call of the face (kit/graphics.cpp) does. It owns the picture the
// drawing calls draw on, the frame slot a window shows from, and the lock that guards both.
namespace kit {

// initwindow: opens the window of the first of the program's back ends that can, or for a back
// end that shows nothing a fresh black picture. 0 once it is up, else -1 after an error line.
// The window always shows a finished frame, so double buffering has nothing to switch.
int open(int width, int height, const char* title, int left, int top, bool closeflag);
// cleardevice, line and circle: draw on the picture and wake a window that waits for news. With
// no picture open they report the no-window error and end the process with status 1, since the
// program has nothing to draw on and no way to learn it.
void clear();
void line(int x1, int y1, int x2, int y2);
void circle(int x, int y, int radius);
// delay: hands the finished frame to the window, then pauses.
void endframe(int ms);
// Shows the picture as it stands, as delay would, without ending a frame or pausing: for a
// program's thread that waits between frames (kit/waiting.h).
void showpicture();

// kbhit: 1 when a key waits (kit/keys.h), else 0.
int keyhit();
// getch: the next key. With none waiting it waits: on a condition variable where a window
// thread keeps the window live, or in the back end's pause where the program's own thread is
// the window's (the page without threads), so its events still come. Headless, it waits for
// another thread to press one.
int nextkey();

// The picture as it stands, for a back end that shows nothing (kit/headless.h) to read on the
// program's thread between its drawing calls. With none open it reports the no-window error
// and ends the process with status 1, as drawing does.
const Picture& currentpicture();

}  // namespace kit
