#pragma once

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

// Character codes of ordinary keys.
constexpr int keyenter = 13;
constexpr int keyescape = 27;
constexpr int keyspace = 32;
// Codes of special keys, each after a 0.
constexpr int keyhome = 71;
constexpr int keyup = 72;
constexpr int keypageup = 73;
constexpr int keyleft = 75;
constexpr int keyright = 77;
constexpr int keyend = 79;
constexpr int keydown = 80;
constexpr int keypagedown = 81;
constexpr int keyinsert = 82;
constexpr int keydelete = 83;
