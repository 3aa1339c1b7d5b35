#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "app/scene.h"
#include "kit/picture.h"

// Pointer-to-screen latency of the toy's window: moves the pointer with XTest, then times how
// long until the toy's new centre line (from circle 0 on the pointer to the window centre)
// shows in the window. Usage: window-latency TOY [MOVES]; prints "median p95 missed" in
// milliseconds. Needs a display with no window manager; scripts/bench gives it a private Xvfb.

namespace {

using Clock = std::chrono::steady_clock;

std::string title(Display* d, Window w) {
    char* name = nullptr;
    std::string text;
    if (XFetchName(d, w, &name) && name) text = name;
    if (name) XFree(name);
    return text;
}

Window find(Display* d, Window parent) {
    Window root, up, *children = nullptr;
    unsigned int n = 0;
    if (!XQueryTree(d, parent, &root, &up, &children, &n)) return 0;
    Window found = 0;
    for (unsigned int i = 0; i < n && !found; ++i) {
        XWindowAttributes a{};
        if (XGetWindowAttributes(d, children[i], &a) && a.map_state == IsViewable &&
            title(d, children[i]) == windowtitle)
            found = children[i];
        if (!found) found = find(d, children[i]);
    }
    if (children) XFree(children);
    return found;
}

struct Point {
    int x, y;
};

// Three pixels the centre line to pointer p lights, well away from both of its ends.
std::vector<Point> probes(Point p) {
    Picture f(800, 600);
    f.line(p.x, p.y, 400, 300);
    std::vector<Point> out;
    for (double q : {0.4, 0.55, 0.7}) {
        int x = static_cast<int>(std::lround(400 + q * (p.x - 400)));
        int y = static_cast<int>(std::lround(300 + q * (p.y - 300)));
        bool found = false;
        for (int dy = -1; dy <= 1 && !found; ++dy)
            for (int dx = -1; dx <= 1 && !found; ++dx)
                if (f.at(x + dx, y + dy) == Picture::white) {
                    out.push_back({x + dx, y + dy});
                    found = true;
                }
    }
    return out;
}

bool white(Display* d, Window w, Point p) {
    XImage* image = XGetImage(d, w, p.x, p.y, 1, 1, AllPlanes, ZPixmap);
    if (!image) return false;
    bool lit = (XGetPixel(image, 0, 0) & 0xFFFFFF) == 0xFFFFFF;
    XDestroyImage(image);
    return lit;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: window-latency TOY [MOVES]\n");
        return 2;
    }
    int moves = argc > 2 ? std::atoi(argv[2]) : 300;
    Display* d = XOpenDisplay(nullptr);
    if (!d) {
        std::fprintf(stderr, "window-latency: no display\n");
        return 1;
    }
    pid_t toy = 0;
    char* args[] = {argv[1], nullptr};
    if (posix_spawn(&toy, argv[1], nullptr, nullptr, args, environ) != 0) return 1;
    Window w = 0;
    for (int i = 0; i < 3000 && !w; ++i) {
        w = find(d, DefaultRootWindow(d));
        if (!w) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (!w) {
        std::fprintf(stderr, "window-latency: no window\n");
        kill(toy, SIGTERM);
        return 1;
    }
    // Eight places on a circle about the centre, visited in turn: each new centre line points
    // another way than the last.
    std::vector<Point> places;
    for (int k = 0; k < 8; ++k)
        places.push_back({static_cast<int>(400 + 200 * std::cos(k * M_PI / 4)),
                          static_cast<int>(300 + 200 * std::sin(k * M_PI / 4))});
    std::mt19937 rng(12);
    std::uniform_int_distribution<int> phase(0, 10000);
    std::vector<double> took;
    int missed = 0;
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    for (int m = 0; m < moves; ++m) {
        Point p = places[m % places.size()];
        std::vector<Point> look = probes(p);
        // A random moment of the toy's frame.
        std::this_thread::sleep_for(std::chrono::microseconds(20000 + phase(rng)));
        XTestFakeMotionEvent(d, -1, p.x, p.y, CurrentTime);
        XSync(d, False);
        auto moved = Clock::now();
        bool shown = false;
        while (!shown && Clock::now() - moved < std::chrono::milliseconds(500))
            shown = std::all_of(look.begin(), look.end(), [&](Point q) { return white(d, w, q); });
        if (shown)
            took.push_back(std::chrono::duration<double, std::milli>(Clock::now() - moved).count());
        else
            ++missed;
    }
    kill(toy, SIGTERM);
    waitpid(toy, nullptr, 0);
    if (took.empty()) return 1;
    std::sort(took.begin(), took.end());
    double median = took[took.size() / 2];
    double p95 = took[std::min(took.size() - 1, took.size() * 95 / 100)];
    std::printf("%.2f %.2f %d\n", median, p95, missed);
    return 0;
}
