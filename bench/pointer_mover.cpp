#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

// A hand on the mouse for make bench: waits for the window titled TITLE, then moves the pointer
// with XTest round an ellipse over the window's middle, 50 moves a second, for SECONDS.
// Usage: pointer-mover TITLE SECONDS. Needs a display with no window manager.

namespace {

std::string title(Display* d, Window w) {
    char* name = nullptr;
    std::string text;
    if (XFetchName(d, w, &name) && name) text = name;
    if (name) XFree(name);
    return text;
}

Window find(Display* d, Window parent, const std::string& want) {
    Window root, up, *children = nullptr;
    unsigned int n = 0;
    if (!XQueryTree(d, parent, &root, &up, &children, &n)) return 0;
    Window found = 0;
    for (unsigned int i = 0; i < n && !found; ++i) {
        XWindowAttributes a{};
        if (XGetWindowAttributes(d, children[i], &a) && a.map_state == IsViewable &&
            title(d, children[i]) == want)
            found = children[i];
        if (!found) found = find(d, children[i], want);
    }
    if (children) XFree(children);
    return found;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: pointer-mover TITLE SECONDS\n");
        return 2;
    }
    std::string want = argv[1];
    double seconds = std::atof(argv[2]);
    Display* d = XOpenDisplay(nullptr);
    if (!d) {
        std::fprintf(stderr, "pointer-mover: no display\n");
        return 1;
    }
    Window w = 0;
    for (int i = 0; i < 3000 && !w; ++i) {
        w = find(d, DefaultRootWindow(d), want);
        if (!w) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (!w) {
        std::fprintf(stderr, "pointer-mover: no window titled %s\n", want.c_str());
        return 1;
    }
    XWindowAttributes a{};
    XGetWindowAttributes(d, w, &a);
    int left = 0, top = 0;
    Window child;
    XTranslateCoordinates(d, w, DefaultRootWindow(d), 0, 0, &left, &top, &child);
    using Clock = std::chrono::steady_clock;
    auto start = Clock::now();
    const auto step = std::chrono::milliseconds(20);
    // One turn every two seconds, on an ellipse over most of the window.
    for (long k = 0; k * 0.02 < seconds; ++k) {
        double t = k * 0.02 * M_PI;
        int x = left + static_cast<int>(a.width / 2 + 0.35 * a.width * std::cos(t));
        int y = top + static_cast<int>(a.height / 2 + 0.35 * a.height * std::sin(t));
        XTestFakeMotionEvent(d, -1, x, y, CurrentTime);
        XFlush(d);
        std::this_thread::sleep_until(start + (k + 1) * step);
    }
    XCloseDisplay(d);
    return 0;
}
