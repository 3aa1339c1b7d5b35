#pragma once

#include "kit/keycodes.h"

// The graphics kit's face. Drawing is white on black with a one-pixel pen; every call
// reaches the screen without a repaint request, and anything outside the picture is
// left out silently. Behind it stands the first of the program's back ends (desktop window,
// headless, browser, Windows) that opens.

int initwindow(int width, int height, const char* title = "Windows BGI", int left = 0, int top = 0,
               bool dbflag = false, bool closeflag = true);
void cleardevice();
void line(int x1, int y1, int x2, int y2);
void circle(int x, int y, int radius);
void delay(int ms);
int mousex();
int mousey();

// The keyboard, as on a PC: kbhit is nonzero when a key waits; getch takes the next key, waiting
// for one when none waits (the window meanwhile stays live: it repaints, follows the pointer and
// closes). An ordinary key gives its character code; a special key gives 0 on one call and its
// code on the next.
int kbhit();
int getch();
