#pragma once

// How large the window shows the picture. A program hands in a whole factor before initwindow:
// the window's drawing area is then the picture's size times the factor, each picture pixel a
// square of factor x factor screen pixels with no smoothing, and mousex and mousey still count
// picture pixels. The picture, and everything drawn on it, keeps its own size. A factor whose
// window would not fit the screen's room gives way to the largest that does.
namespace kit {

// From the program's thread, before initwindow; 1, the default, shows the picture as it is.
// Factors below 1 count as 1.
void zoom(int factor);
// The factor handed in; read by back ends while they open a window.
int zoomfactor();

// What the window made of the factor: the one it shows, and the room the screen offered it
// (0 x 0 when the back end had no room to ask about).
struct Fitted {
    int factor, across, down;
};
// From a back end as it opens a window of a width x height picture, with the room for the
// drawing area that its screen offers: the largest factor up to the one handed in whose area
// fits the room, at least 1, which the window then shows.
int fitzoom(int width, int height, int across, int down);
// From the program's thread, once initwindow has returned.
Fitted zoomfitted();

}  // namespace kit
