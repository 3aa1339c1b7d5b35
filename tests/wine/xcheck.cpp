// Looks at the toy's window under Wine from the X side, as a user and a window manager would:
// finds the window by title, moves the pointer into its drawing area, waits until the screen
// shows circle 0 on the pointer and the line from it to the centre, saves that screenshot, and
// asks the window to close.
//
//   wine_xcheck TITLE X Y WIDTH HEIGHT PX PY RADIUS SHOT.ppm
//
// X, Y, WIDTH, HEIGHT: the drawing area on the screen; PX, PY: where the pointer goes, in
// drawing-area pixels; RADIUS: circle 0's radius. Exits 0 once the close request is sent.

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "kit/framebuffer.h"

namespace {

constexpr auto patience = std::chrono::seconds(120);

struct Area {
    int x, y, width, height;
};

bool titled(Display* dpy, Window w, const std::string& title) {
    char* name = nullptr;
    bool same = false;
    if (XFetchName(dpy, w, &name) && name) same = title == name;
    if (name) XFree(name);
    if (same) return true;
    Atom utf8 = XInternAtom(dpy, "UTF8_STRING", False);
    Atom netname = XInternAtom(dpy, "_NET_WM_NAME", False);
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(dpy, w, netname, 0, 1024, False, utf8, &type, &format, &count, &after,
                           &data) == Success &&
        data) {
        same = title == std::string(reinterpret_cast<char*>(data), count);
        XFree(data);
    }
    return same;
}

Window findtitled(Display* dpy, Window parent, const std::string& title) {
    Window root, up, *children = nullptr;
    unsigned int n = 0;
    if (!XQueryTree(dpy, parent, &root, &up, &children, &n)) return 0;
    Window found = 0;
    for (unsigned int i = 0; i < n && !found; ++i) {
        XWindowAttributes a;
        if (XGetWindowAttributes(dpy, children[i], &a) && a.map_state == IsViewable &&
            titled(dpy, children[i], title))
            found = children[i];
        if (!found) found = findtitled(dpy, children[i], title);
    }
    if (children) XFree(children);
    return found;
}

// The screen inside area as 0x00RRGGBB pixels; empty if it could not be read.
std::vector<std::uint32_t> grab(Display* dpy, const Area& a) {
    XImage* image =
        XGetImage(dpy, DefaultRootWindow(dpy), a.x, a.y, a.width, a.height, AllPlanes, ZPixmap);
    if (!image) return {};
    std::vector<std::uint32_t> out(static_cast<std::size_t>(a.width) * a.height);
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x)
            out[static_cast<std::size_t>(y) * a.width + x] =
                static_cast<std::uint32_t>(XGetPixel(image, x, y)) & 0xFFFFFF;
    XDestroyImage(image);
    return out;
}

// How many white pixels of expected are not white on screen.
int missing(const Framebuffer& expected, const std::vector<std::uint32_t>& shot) {
    int n = 0;
    for (int y = 0; y < expected.height(); ++y)
        for (int x = 0; x < expected.width(); ++x)
            if (expected.at(x, y) == Framebuffer::white &&
                shot[static_cast<std::size_t>(y) * expected.width() + x] != Framebuffer::white)
                ++n;
    return n;
}

int count(const Framebuffer& f) {
    int n = 0;
    for (int y = 0; y < f.height(); ++y)
        for (int x = 0; x < f.width(); ++x) n += f.at(x, y) == Framebuffer::white;
    return n;
}

// Pixels that are neither the black background nor the white pen: a frame or another window.
int foreign(const std::vector<std::uint32_t>& shot) {
    int n = 0;
    for (std::uint32_t p : shot) n += p != Framebuffer::black && p != Framebuffer::white;
    return n;
}

void saveppm(const char* path, const std::vector<std::uint32_t>& shot, const Area& a) {
    FILE* f = std::fopen(path, "wb");
    if (!f) return;
    std::fprintf(f, "P6\n%d %d\n255\n", a.width, a.height);
    for (std::uint32_t p : shot) {
        unsigned char rgb[3] = {static_cast<unsigned char>(p >> 16),
                                static_cast<unsigned char>(p >> 8), static_cast<unsigned char>(p)};
        std::fwrite(rgb, 1, 3, f);
    }
    std::fclose(f);
}

// What a window manager sends when the user clicks the close button.
bool askclose(Display* dpy, Window w) {
    Atom protocols = XInternAtom(dpy, "WM_PROTOCOLS", False);
    Atom deletewindow = XInternAtom(dpy, "WM_DELETE_WINDOW", False);
    Atom* list = nullptr;
    int n = 0;
    bool offered = false;
    if (XGetWMProtocols(dpy, w, &list, &n)) {
        for (int i = 0; i < n; ++i) offered = offered || list[i] == deletewindow;
        XFree(list);
    }
    if (!offered) return false;
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = w;
    e.xclient.message_type = protocols;
    e.xclient.format = 32;
    e.xclient.data.l[0] = static_cast<long>(deletewindow);
    e.xclient.data.l[1] = CurrentTime;
    XSendEvent(dpy, w, False, NoEventMask, &e);
    XFlush(dpy);
    return true;
}

int fail(const char* what) {
    std::fprintf(stderr, "FAIL: %s\n", what);
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 10) {
        std::fprintf(stderr, "usage: wine_xcheck TITLE X Y WIDTH HEIGHT PX PY RADIUS SHOT.ppm\n");
        return 2;
    }
    const std::string title = argv[1];
    const Area area{std::atoi(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]), std::atoi(argv[5])};
    const int px = std::atoi(argv[6]);
    const int py = std::atoi(argv[7]);
    const int radius = std::atoi(argv[8]);
    const char* shotpath = argv[9];

    Display* dpy = XOpenDisplay(nullptr);
    if (!dpy) return fail("cannot open the X display");
    const auto deadline = std::chrono::steady_clock::now() + patience;

    Window w = 0;
    while (!(w = findtitled(dpy, DefaultRootWindow(dpy), title))) {
        if (std::chrono::steady_clock::now() > deadline) return fail("no X window with the title");
        usleep(100000);
    }
    // The X window must hold the whole drawing area (Wine may or may not put the frame in it).
    XWindowAttributes attr;
    XGetWindowAttributes(dpy, w, &attr);
    int wx = 0, wy = 0;
    Window child;
    XTranslateCoordinates(dpy, w, DefaultRootWindow(dpy), 0, 0, &wx, &wy, &child);
    std::printf("X window %dx%d at %d,%d; drawing area %dx%d at %d,%d\n", attr.width, attr.height,
                wx, wy, area.width, area.height, area.x, area.y);
    if (area.x < wx || area.y < wy || area.x + area.width > wx + attr.width ||
        area.y + area.height > wy + attr.height)
        return fail("the X window does not cover the drawing area");

    // Two moves, so that the window sees motion even if the pointer started on the target.
    auto movepointer = [&] {
        XTestFakeMotionEvent(dpy, -1, area.x + px + 7, area.y + py + 5, CurrentTime);
        XSync(dpy, False);
        usleep(50000);
        XTestFakeMotionEvent(dpy, -1, area.x + px, area.y + py, CurrentTime);
        XSync(dpy, False);
    };
    movepointer();

    Framebuffer centreline(area.width, area.height);
    centreline.line(px, py, area.width / 2, area.height / 2);
    Framebuffer outline(area.width, area.height);
    outline.circle(px, py, radius);

    // Other circles pass over the pointer now and then and push circle 0 aside: wait for a
    // picture where it sits on the pointer.
    std::vector<std::uint32_t> shot;
    int lost = -1, linelost = -1, strange = -1, polls = 0;
    for (;;) {
        shot = grab(dpy, area);
        if (!shot.empty()) {
            lost = missing(outline, shot);
            linelost = missing(centreline, shot);
            strange = foreign(shot);
            if (lost == 0 && linelost == 0 && strange == 0) break;
        }
        if (std::chrono::steady_clock::now() > deadline) break;
        usleep(200000);
        // A window that was not taking input yet when the pointer came gets another move.
        if (++polls % 10 == 0) movepointer();
    }
    if (!shot.empty()) saveppm(shotpath, shot, area);
    std::printf("circle 0 (radius %d at %d,%d): %d of %d outline pixels not white\n", radius, px,
                py, lost, count(outline));
    std::printf("line to the centre: %d of %d pixels not white\n", linelost, count(centreline));
    std::printf("pixels neither black nor white: %d\n", strange);
    if (shot.empty()) return fail("could not read the screen");
    if (strange != 0) return fail("the drawing area holds colours other than black and white");
    if (lost != 0) return fail("circle 0's outline is not on the pointer");
    if (linelost != 0) return fail("the line from the pointer to the centre is not there");

    if (!askclose(dpy, w)) return fail("the window does not take WM_DELETE_WINDOW");
    std::printf("close request sent\n");
    XCloseDisplay(dpy);
    return 0;
}
