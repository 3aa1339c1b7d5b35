#pragma once

// How large the window shows the picture. A program hands in a whole factor before initwindow:
// the window's drawing area is then the picture's size times the factor, each picture pixel a
// square of factor x factor screen pixels with no smoothing, and mousex and mousey still count
// picture pixels. The picture, and everything drawn on it, keeps its own size.
namespace kit {

// From the program's thread, before initwindow; 1, the default, shows the picture as it is.
// Factors below 1 count as 1.
void zoom(int factor);
// The factor handed in; read by back ends while they open a window.
int zoomfactor();

}  // namespace kit
