#pragma once

// The kit's core beyond its face: what each call of the face (kit/graphics.cpp) does, and the
// window's timing, which tests read.
namespace kit {

// initwindow: opens the window of the one back end, or for a back end without a window a fresh
// black picture. 0 once it is up, else -1 after an error line. The window always shows a
// finished frame, so double buffering has nothing to switch.
int open(int width, int height, const char* title, int left, int top, bool closeflag);
// cleardevice, line and circle: draw on the picture and wake a window that waits for news.
void clear();
void line(int x1, int y1, int x2, int y2);
void circle(int x, int y, int radius);
// delay: hands the finished frame to the window, then pauses.
void endframe(int ms);

// How long the window keeps showing the frame of the last delay before it shows the picture
// as it is being drawn, and how often it shows that live picture afterwards.
constexpr int stalems = 100;
constexpr int livems = 10;

}  // namespace kit
