#include "kit/graphics.h"

#include "kit/core.h"
#include "kit/pointer.h"

// The face over the core. A test program may link a face of its own in place of this file, one
// that also notes each call (tests/kitcalls.cpp).

int initwindow(int width, int height, const char* title, int left, int top, bool, bool closeflag) {
    return kit::open(width, height, title, left, top, closeflag);
}

void cleardevice() {
    kit::clear();
}

void line(int x1, int y1, int x2, int y2) {
    kit::line(x1, y1, x2, y2);
}

void circle(int x, int y, int radius) {
    kit::circle(x, y, radius);
}

void delay(int ms) {
    kit::endframe(ms);
}

int mousex() {
    return kit::pointerx();
}

int mousey() {
    return kit::pointery();
}

int kbhit() {
    return kit::keyhit();
}

int getch() {
    return kit::nextkey();
}
