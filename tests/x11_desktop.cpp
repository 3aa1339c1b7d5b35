/*
 * Drives an X display as a user and a window manager would, over one Xlib connection that lasts as
 * long as the object. Callers look a window up by title and pass the resulting id to the calls
 * that measure it, type into it, ping it or ask it to close. Input is faked through the XTest
 * extension and followed by XSync, so the server has handled it before the call returns. Failed
 * requests show up as empty, zero or false results, because the installed error handler lets the
 * program carry on.
 */
#include "tests/x11_desktop.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <cstring>
#include <thread>

#include "tests/poll.h"

namespace {

// A window that vanishes under a request (the program ended) must not end the test too.
int ignoreerror(Display*, XErrorEvent*) {
    // Xlib ignores this value. What counts is returning at all, since the default handler exits
    // the process; the failed call then reports through its own result, such as a null image from
    // XGetImage.
    return 0;
}

// Reads a text property whatever its type, so both STRING and UTF8_STRING titles work. The length
// 1024 counts 32-bit units, which caps the text at 4096 bytes. A missing property still returns
// Success but with format 0, and so gives an empty string.
std::string property(Display* dpy, Window w, Atom name) {
    Atom actual;
    int format;
    unsigned long count, after;
    unsigned char* data = nullptr;
    std::string text;
    if (XGetWindowProperty(dpy, w, name, 0, 1024, False, AnyPropertyType, &actual, &format, &count,
                           &after, &data) == Success &&
        data && format == 8)
        text.assign(reinterpret_cast<char*>(data), count);
    if (data) XFree(data);
    return text;
}

}  // namespace

Desktop::Desktop(const std::string& display) : dpy(XOpenDisplay(display.c_str())) {
    // The handler is global to the process, so it covers other Xlib connections too.
    XSetErrorHandler(ignoreerror);
    // Ping answers go to the root window.
    if (dpy) XSelectInput(dpy, DefaultRootWindow(dpy), SubstructureNotifyMask);
}

Desktop::~Desktop() {
    if (dpy) XCloseDisplay(dpy);
}

Window Desktop::find(const std::string& title) {
    return findbelow(DefaultRootWindow(dpy), title, XInternAtom(dpy, "_NET_WM_NAME", False));
}

// Looks before it checks the clock, so even a deadline already past gets one search. Returns 0 on
// timeout.
Window Desktop::waitfor(const std::string& title, std::chrono::steady_clock::time_point deadline) {
    for (;;) {
        if (Window w = find(title)) return w;
        if (std::chrono::steady_clock::now() > deadline) return 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}

// Checks the children at this level before descending, so a match nearer the root wins over one
// nested inside a sibling. Only viewable windows match, yet the descent also enters the others.
Window Desktop::findbelow(Window parent, const std::string& title, Atom netname) {
    Window root, up, *children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(dpy, parent, &root, &up, &children, &count)) return 0;
    Window found = 0;
    for (unsigned int i = 0; i < count && !found; ++i) {
        XWindowAttributes a{};
        if (XGetWindowAttributes(dpy, children[i], &a) && a.map_state == IsViewable &&
            (property(dpy, children[i], XA_WM_NAME) == title ||
             property(dpy, children[i], netname) == title))
            found = children[i];
    }
    for (unsigned int i = 0; i < count && !found; ++i)
        found = findbelow(children[i], title, netname);
    if (children) XFree(children);
    return found;
}

// The position is translated to root coordinates because the attributes give it relative to the
// parent, which may be a window manager's frame. A window that is gone yields -1, -1 with size 0 x
// 0.
Desktop::Geometry Desktop::geometry(Window w) {
    XWindowAttributes a{};
    Geometry g{-1, -1, 0, 0};
    Window child;
    if (!XGetWindowAttributes(dpy, w, &a)) return g;
    g.width = a.width;
    g.height = a.height;
    XTranslateCoordinates(dpy, w, DefaultRootWindow(dpy), 0, 0, &g.x, &g.y, &child);
    return g;
}

bool Desktop::fixedsize(Window w, int width, int height) {
    XSizeHints hints{};
    long supplied = 0;
    if (!XGetWMNormalHints(dpy, w, &hints, &supplied)) return false;
    // Equal minimum and maximum sizes are how a window tells the window manager it can't be
    // resized; without both flags the fields carry no meaning.
    return (hints.flags & PMinSize) && (hints.flags & PMaxSize) && hints.min_width == width &&
           hints.max_width == width && hints.min_height == height && hints.max_height == height;
}

// Returns row-major 0xRRGGBB values on the usual visual, with pixel (x, y) at y * width + x, or an
// empty vector when the server refuses, for instance for a rectangle reaching off the screen.
std::vector<std::uint32_t> Desktop::screenshot(Window w, int x0, int y0, int width, int height) {
    std::vector<std::uint32_t> pixels;
    XImage* image = XGetImage(dpy, w, x0, y0, width, height, AllPlanes, ZPixmap);
    if (!image) return pixels;
    pixels.resize(static_cast<std::size_t>(width) * height);
    // The usual 24-bit visual stores each pixel as a 32-bit word in this machine's order; read
    // it straight, and fall back to XGetPixel for anything else.
    bool direct = image->bits_per_pixel == 32 && image->byte_order == LSBFirst &&
                  __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__;
    for (int y = 0; y < height; ++y) {
        // Rows are stepped by bytes_per_line, as the image may pad them beyond the pixels' own
        // width.
        const char* row = image->data + static_cast<std::size_t>(y) * image->bytes_per_line;
        for (int x = 0; x < width; ++x) {
            std::uint32_t p;
            if (direct)
                std::memcpy(&p, row + static_cast<std::size_t>(x) * 4, 4);
            else
                p = static_cast<std::uint32_t>(XGetPixel(image, x, y));
            // The top byte of a 32-bit pixel isn't colour; masking it turns 0xFF808080 into
            // 0x808080, so that comparisons with plain colours hold.
            pixels[static_cast<std::size_t>(y) * width + x] = p & 0xFFFFFF;
        }
    }
    XDestroyImage(image);
    return pixels;
}

void Desktop::cover(int x, int y, int width, int height) {
    constexpr unsigned long grey = 0x808080;
    XSetWindowAttributes a{};
    // Keeps the window manager from framing or moving the cover, so it lands exactly on the given
    // rectangle.
    a.override_redirect = True;
    a.background_pixel = grey;
    Window w = XCreateWindow(dpy, root(), x, y, static_cast<unsigned>(width),
                             static_cast<unsigned>(height), 0, CopyFromParent, InputOutput,
                             CopyFromParent, CWOverrideRedirect | CWBackPixel, &a);
    XMapRaised(dpy, w);
    XSync(dpy, False);
    // Mapping is asynchronous, so the middle pixel is polled until the grey is really on screen.
    // Destroying the cover afterwards uncovers what lies beneath.
    eventually(
        [&] {
            auto middle = screenshot(root(), x + width / 2, y + height / 2, 1, 1);
            return !middle.empty() && middle[0] == grey;
        },
        std::chrono::seconds(10));
    XDestroyWindow(dpy, w);
    XSync(dpy, False);
}

void Desktop::movepointer(int x, int y) {
    // Screen -1 means the one the pointer is already on; x and y are root coordinates.
    XTestFakeMotionEvent(dpy, -1, x, y, CurrentTime);
    XSync(dpy, False);
}

void Desktop::typekey(Window w, KeySym key) {
    XSetInputFocus(dpy, w, RevertToParent, CurrentTime);
    KeyCode code = XKeysymToKeycode(dpy, key);
    XTestFakeKeyEvent(dpy, code, True, CurrentTime);
    XTestFakeKeyEvent(dpy, code, False, CurrentTime);
    XSync(dpy, False);
}

// Sets the focus once and syncs once, so the keys arrive back to back: ten keys queue twenty
// events before the single XSync.
void Desktop::typekeys(Window w, const std::vector<KeySym>& keys) {
    XSetInputFocus(dpy, w, RevertToParent, CurrentTime);
    for (KeySym key : keys) {
        KeyCode code = XKeysymToKeycode(dpy, key);
        XTestFakeKeyEvent(dpy, code, True, CurrentTime);
        XTestFakeKeyEvent(dpy, code, False, CurrentTime);
    }
    XSync(dpy, False);
}

bool Desktop::ping(Window w, std::chrono::milliseconds limit) {
    Atom protocols = XInternAtom(dpy, "WM_PROTOCOLS", False);
    Atom netping = XInternAtom(dpy, "_NET_WM_PING", False);
    // A fresh token per ping keeps a late answer to an earlier one from counting for this one.
    long token = ++pings;
    sendprotocol(w, netping, token, static_cast<long>(w));
    auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        // Empties the queue, dropping unrelated events such as the root's substructure notices.
        while (XPending(dpy)) {
            XEvent reply;
            XNextEvent(dpy, &reply);
            if (reply.type == ClientMessage && reply.xclient.message_type == protocols &&
                reply.xclient.data.l[0] == static_cast<long>(netping) &&
                reply.xclient.data.l[1] == token)
                return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

// Sends the request only if the window lists WM_DELETE_WINDOW among its protocols. True means it
// was sent, not that the window has closed.
bool Desktop::close(Window w) {
    Atom deletewindow = XInternAtom(dpy, "WM_DELETE_WINDOW", False);
    Atom* list = nullptr;
    int n = 0;
    bool offered = false;
    if (XGetWMProtocols(dpy, w, &list, &n)) {
        for (int i = 0; i < n; ++i) offered = offered || list[i] == deletewindow;
        XFree(list);
    }
    if (!offered) return false;
    sendprotocol(w, deletewindow, CurrentTime, 0);
    return true;
}

void Desktop::sendprotocol(Window w, Atom protocol, long first, long second) {
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = w;
    e.xclient.message_type = XInternAtom(dpy, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = static_cast<long>(protocol);
    e.xclient.data.l[1] = first;
    e.xclient.data.l[2] = second;
    // With an empty event mask the server delivers the message to the client that created the
    // window.
    XSendEvent(dpy, w, False, NoEventMask, &e);
    XSync(dpy, False);
}

// Maps a throwaway window and watches whether it gets a parent other than the root, which is what
// a reparenting window manager does when it adds a frame.
bool Desktop::framesnewwindows() {
    Window probe = XCreateSimpleWindow(dpy, root(), 0, 0, 10, 10, 0, 0, 0);
    XMapWindow(dpy, probe);
    bool framed = eventually(
        [&] {
            Window top, parent, *children = nullptr;
            unsigned int n;
            if (!XQueryTree(dpy, probe, &top, &parent, &children, &n)) return false;
            if (children) XFree(children);
            return parent != top;
        },
        std::chrono::milliseconds(500));
    XDestroyWindow(dpy, probe);
    XSync(dpy, False);
    return framed;
}
