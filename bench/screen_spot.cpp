#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

// Watches the X screen for a circle's outline, for the page bench (tests/web/peers.js), which
// runs a real Chromium window on a private Xvfb: what the X server holds is the picture the
// browser's compositor put on the screen, after the canvas and the page's frame. Reads commands
// on standard input, one a line:
//   WATCH X Y R   looks for an outline of radius R about the screen point (X, Y): eight points
//                 on it, each lit (a channel over 100) within a pixel. Says "READY" once it has
//                 looked the first time, then "SEEN T" as it first finds them, T in milliseconds
//                 since the epoch (the clock of the page's performance.timeOrigin), or "UNSEEN"
//                 after a second.
//   LOOK X Y R    looks once: "SEEN T" or "UNSEEN".
// It looks every half millisecond, reading only the square about the outline.

namespace {

double epochms() {
    using namespace std::chrono;
    return duration<double, std::milli>(system_clock::now().time_since_epoch()).count();
}

struct Outline {
    int left, top, side;
    std::vector<std::pair<int, int>> points;  // in the square
};

Outline outline(int x, int y, int r) {
    Outline o{x - r - 1, y - r - 1, 2 * r + 3, {}};
    for (int k = 0; k < 8; ++k) {
        double a = k * M_PI / 4;
        o.points.push_back({static_cast<int>(std::lround(r * std::cos(a))) + r + 1,
                            static_cast<int>(std::lround(r * std::sin(a))) + r + 1});
    }
    return o;
}

bool lit(unsigned long pixel) {
    return (pixel >> 16 & 255) > 100 || (pixel >> 8 & 255) > 100 || (pixel & 255) > 100;
}

bool shows(Display* d, const Outline& o) {
    XImage* image =
        XGetImage(d, DefaultRootWindow(d), o.left, o.top, o.side, o.side, AllPlanes, ZPixmap);
    if (!image) return false;
    bool all = std::all_of(o.points.begin(), o.points.end(), [&](std::pair<int, int> p) {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (lit(XGetPixel(image, p.first + dx, p.second + dy))) return true;
        return false;
    });
    XDestroyImage(image);
    return all;
}

}  // namespace

int main() {
    Display* d = XOpenDisplay(nullptr);
    if (!d) {
        std::fprintf(stderr, "screen-spot: no display\n");
        return 1;
    }
    const int width = DisplayWidth(d, DefaultScreen(d)),
              height = DisplayHeight(d, DefaultScreen(d));
    std::string line;
    while (std::getline(std::cin, line)) {
        std::istringstream in(line);
        std::string verb;
        int x = 0, y = 0, r = 0;
        if (!(in >> verb >> x >> y >> r) || r < 1 || x - r - 2 < 0 || y - r - 2 < 0 ||
            x + r + 2 >= width || y + r + 2 >= height) {
            std::printf("BAD %s\n", line.c_str());
            std::fflush(stdout);
            continue;
        }
        Outline o = outline(x, y, r);
        bool seen = shows(d, o);
        if (verb == "WATCH") {
            std::printf("READY\n");
            std::fflush(stdout);
            auto end = std::chrono::steady_clock::now() + std::chrono::seconds(1);
            while (!(seen = shows(d, o)) && std::chrono::steady_clock::now() < end)
                std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
        if (seen)
            std::printf("SEEN %.3f\n", epochms());
        else
            std::printf("UNSEEN\n");
        std::fflush(stdout);
    }
    XCloseDisplay(d);
    return 0;
}
