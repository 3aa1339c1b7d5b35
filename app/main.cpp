#include "app/frame.h"
#include "app/scene.h"
#include "kit/graphics.h"

// Runs until the window is closed; the kit then ends the process.
int main() {
    initwindow(width, height, "Windows BGI", 0, 0, false, true);
    Circles circles = makecircles();
    place(circles);
    for (;;) frame(circles);
}
