#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/keysym.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/shm.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "kit/backend.h"
#include "kit/identity.h"
#include "kit/keycodes.h"
#include "kit/keys.h"
#include "kit/pointer.h"
#include "kit/scaling.h"
#include "kit/tightpause.h"
#include "kit/windowevents.h"
#include "kit/zoom.h"

// The desktop window on an X display, in plain Xlib. Two connections: the window thread's,
// which brings the window's events, and the picture's, which puts the frames and brings the
// pointer's motion. The program's thread puts its frames and takes the motion between its
// pauses on the picture's connection, so neither wakes the window thread; that one sleeps in
// poll on its connection and an eventfd that wake writes, and takes the motion and shows the
// live picture itself only while the program does not pause.
namespace {

// An image the window is put from. Where the server offers shared memory and lays its pixels
// out as the picture's, the image is that memory: a put costs the server a copy from it, and the
// server's word that it has read a put is looked for only before the memory is written again, a
// frame later, when it has long arrived. Elsewhere (a server on another machine) it is the
// process's own memory, sent with each put.
struct Image {
    XImage* image = nullptr;
    XShmSegmentInfo segment{};
    // The plain image's memory, when there is no shared memory.
    std::vector<std::uint32_t> own;
    bool shm = false;
};

// The picture the window shows and the connection that puts it. The picture's image is the
// picture's own size, and the core draws its frames straight into it; where the view is not
// plain, each frame's changes are scaled into a second image, the drawing area's size, and put
// from there. sharedlock keeps the two threads' use of the connection in turn.
struct Shared {
    Display* display = nullptr;
    Image picture;
    Image scaled;
    kit::View view;
    // The drawing area's size as this connection last heard it, in order with the pointer's
    // motion, and the size the view was last fitted to. The window thread fits the view when its
    // own connection brings the new size, which may come after motion at that size here: such
    // motion is read in the view its size gives.
    int heardacross = 0, hearddown = 0;
    int fittedacross = 0, fitteddown = 0;
    // Set when the scaled image must be put whole, margins included, at the next present.
    bool whole = false;
    GC gc = nullptr;
    int completion = 0;
    // Puts whose completion has not been read yet.
    int outstanding = 0;
    // Set by an X error on the connection while the shared memory is being attached.
    bool failed = false;
};
// Everything the X window keeps, in one place: the window thread's connection and its window,
// then the picture's connection.
struct X11 {
    Display* display = nullptr;
    // The window, once there is one: errors naming it mean another program destroyed it.
    std::atomic<Window> window{0};
    int areawidth = 0;
    int areaheight = 0;
    // The window as it was asked for, the picture zoomed: where it goes back to from full screen.
    int windowleft = 0, windowtop = 0, windowwidth = 0, windowheight = 0;
    // Whether the window asked to fill the screen (F11); only the window thread reads it.
    bool fullscreen = false;
    // The zoom the window shows: the one asked for, or the largest that fits the screen.
    int zoom = 1;
    Visual* visual = nullptr;
    int depth = 0;
    Colormap colormap = 0;
    // A 32-bit visual may be shown through a compositor, which reads the top byte as opacity.
    bool opaquebyte = false;
    std::string displayname;
    Atom protocols = 0, deletewindow = 0, ping = 0;
    // Wakes the window thread's poll: one write, where a message through the X server would cost
    // the waking thread a round of the server's. It stays open until the process ends, since
    // wake may come from any thread at any time.
    std::atomic<int> wakefd{-1};
    Shared shared;
    std::mutex sharedlock;
};
X11 x11;

// A write to a server that has just gone raises SIGPIPE on the writing thread, which would kill
// the program before Xlib reports the lost connection. The window thread holds the signal for
// good; the program's thread holds it only while it talks to the server, so its own writes
// elsewhere behave as they always do.
class HoldPipe {
public:
    HoldPipe() {
        sigset_t pipe;
        sigemptyset(&pipe);
        sigaddset(&pipe, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &pipe, &before);
    }
    ~HoldPipe() { pthread_sigmask(SIG_SETMASK, &before, nullptr); }
    HoldPipe(const HoldPipe&) = delete;
    HoldPipe& operator=(const HoldPipe&) = delete;

private:
    sigset_t before;
};

// Xlib calls this when the connection to the server breaks, on whichever thread noticed, and
// would end the process itself if this returned; the kit ends it first, with the reason.
int ioerror(Display*) {
    kit::lostdisplay("the connection to the display " + x11.displayname + " was lost");
}

// Xlib's default handler ends the process on any error. Errors on our window mean it was
// destroyed under us; others are not fatal.
int xerror(Display* d, XErrorEvent* e) {
    if (x11.shared.display && d == x11.shared.display && !x11.shared.gc) x11.shared.failed = true;
    Window w = x11.window.load();
    if (w && e->resourceid == w && (e->error_code == BadWindow || e->error_code == BadDrawable))
        kit::lostdisplay("the window was destroyed by another program");
    return 0;
}

bool truecolour(const XVisualInfo& v) {
    return v.c_class == TrueColor && (v.depth == 24 || v.depth == 32) && v.red_mask == 0xFF0000 &&
           v.green_mask == 0xFF00 && v.blue_mask == 0xFF;
}

// Chooses the visual the picture's pixels are shown on as they are: the screen's default where
// it is 24- or 32-bit true colour, else such a visual of the screen's own (30-bit and 8-bit
// screens usually offer one). Returns the reason the display cannot be used, or an empty string.
std::string choosevisual() {
    int screen = DefaultScreen(x11.display);
    XVisualInfo want{};
    want.screen = screen;
    int count = 0;
    XVisualInfo* all = XGetVisualInfo(x11.display, VisualScreenMask, &want, &count);
    VisualID defaultid = XVisualIDFromVisual(DefaultVisual(x11.display, screen));
    const XVisualInfo* chosen = nullptr;
    for (int i = 0; i < count; ++i)
        if (all[i].visualid == defaultid && truecolour(all[i])) chosen = &all[i];
    for (int bits : {24, 32})
        for (int i = 0; i < count && !chosen; ++i)
            if (all[i].depth == bits && truecolour(all[i])) chosen = &all[i];
    std::string failure;
    if (!chosen) {
        failure =
            "the screen of X display " + x11.displayname + " is " +
            std::to_string(DefaultDepth(x11.display, screen)) +
            " bits deep and offers no 24- or 32-bit true-colour visual to show the picture on";
    } else {
        x11.visual = chosen->visual;
        x11.depth = chosen->depth;
        x11.opaquebyte = x11.depth == 32;
    }
    if (all) XFree(all);
    return failure;
}

Atom atom(const char* name) {
    return XInternAtom(x11.display, name, False);
}

// The title as window managers read it: WM_NAME in the most widely read encoding that holds
// it, and _NET_WM_NAME in UTF-8.
void settitle(const char* title) {
    char* list[] = {const_cast<char*>(title)};
    XTextProperty text{};
    if (Xutf8TextListToTextProperty(x11.display, list, 1, XStdICCTextStyle, &text) >= Success) {
        XSetWMName(x11.display, x11.window, &text);
        XSetWMIconName(x11.display, x11.window, &text);
        XFree(text.value);
    }
    auto length = static_cast<int>(std::strlen(title));
    for (const char* name : {"_NET_WM_NAME", "_NET_WM_ICON_NAME"})
        XChangeProperty(x11.display, x11.window, atom(name), atom("UTF8_STRING"), 8,
                        PropModeReplace, reinterpret_cast<const unsigned char*>(title), length);
}

// The icon window managers show in the title bar and the task switcher: width, height, then
// each pixel as 0xAARRGGBB, all in longs as Xlib passes 32-bit properties.
void seticon() {
    constexpr int side = 64;
    std::vector<std::uint32_t> pixels = kit::iconpixels(side);
    if (pixels.empty()) return;
    std::vector<unsigned long> icon{side, side};
    icon.insert(icon.end(), pixels.begin(), pixels.end());
    XChangeProperty(x11.display, x11.window, atom("_NET_WM_ICON"), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(icon.data()),
                    static_cast<int>(icon.size()));
}

// The size hints of a window of fixed size at the asked place; the caller frees them.
XSizeHints* sizehints(int left, int top, int width, int height) {
    XSizeHints* size = XAllocSizeHints();
    size->flags = PPosition | USPosition | PMinSize | PMaxSize | PWinGravity;
    size->x = left;
    size->y = top;
    size->min_width = size->max_width = width;
    size->min_height = size->max_height = height;
    size->win_gravity = NorthWestGravity;
    return size;
}

// What window managers are told about the window: a fixed size at the asked place, the
// program's class, the protocols it answers, its process.
void describe(const char* title, int left, int top, int width, int height) {
    XSizeHints* size = sizehints(left, top, width, height);
    XWMHints* hints = XAllocWMHints();
    hints->flags = InputHint | StateHint;
    hints->input = True;
    hints->initial_state = NormalState;
    // The program's name, which window managers and task bars group and find its windows by;
    // unnamed, its file's name, as they would guess it.
    XClassHint* classhint = XAllocClassHint();
    std::string name = kit::identity().name;
    if (name.empty()) name = program_invocation_short_name;
    classhint->res_name = name.data();
    classhint->res_class = name.data();
    XSetWMProperties(x11.display, x11.window, nullptr, nullptr, nullptr, 0, size, hints, classhint);
    XFree(classhint);
    XFree(hints);
    XFree(size);
    settitle(title);
    seticon();
    Atom answered[] = {x11.deletewindow, x11.ping};
    XSetWMProtocols(x11.display, x11.window, answered, 2);
    long pid = static_cast<long>(getpid());
    XChangeProperty(x11.display, x11.window, atom("_NET_WM_PID"), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&pid), 1);
    Atom normal = atom("_NET_WM_WINDOW_TYPE_NORMAL");
    XChangeProperty(x11.display, x11.window, atom("_NET_WM_WINDOW_TYPE"), XA_ATOM, 32,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(&normal), 1);
}

// Waits up to ms for the window's MapNotify, leaving every other event queued.
bool awaitmap(int ms) {
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    auto mapped = [](Display*, XEvent* e, XPointer) -> Bool {
        return e->type == MapNotify && e->xmap.window == x11.window.load();
    };
    XEvent e;
    for (;;) {
        XFlush(x11.display);
        if (XCheckIfEvent(x11.display, &e, mapped, nullptr)) return true;
        auto left =
            std::chrono::ceil<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        pollfd fd{ConnectionNumber(x11.display), POLLIN, 0};
        poll(&fd, 1, static_cast<int>(left.count()));
        // Reads what came, without waiting.
        XEventsQueued(x11.display, QueuedAfterReading);
    }
}

// A window manager puts a frame around the window once it maps, and the caller gave the frame's
// corner. Where the frame is elsewhere, the window asks to be moved there, which window managers
// take as the frame's place for a window that keeps its corner (north-west gravity).
void placeframe(int left, int top) {
    Window at = x11.window.load(), root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    // The frame is the top-level window that holds ours.
    while (XQueryTree(x11.display, at, &root, &parent, &children, &count)) {
        if (children) XFree(children);
        if (parent == root) break;
        at = parent;
    }
    if (at == x11.window.load()) return;
    XWindowAttributes frame{};
    if (XGetWindowAttributes(x11.display, at, &frame) && (frame.x != left || frame.y != top))
        XMoveWindow(x11.display, x11.window, left, top);
}

void stopimage(Image& im) {
    if (im.image) {
        if (im.shm) XShmDetach(x11.shared.display, &im.segment);
        // The memory is the segment's or own's, never Xlib's to free.
        im.image->data = nullptr;
        XDestroyImage(im.image);
    }
    if (im.segment.shmaddr) shmdt(im.segment.shmaddr);
    im = Image{};
}

void stopshared() {
    stopimage(x11.shared.scaled);
    stopimage(x11.shared.picture);
    if (x11.shared.gc) XFreeGC(x11.shared.display, x11.shared.gc);
    if (x11.shared.display) XCloseDisplay(x11.shared.display);
    x11.shared = Shared{};
}

// The image is laid out as the picture: rows of 32-bit pixels, 0x00RRGGBB in this machine's
// order.
bool laidout(const XImage* image, int width) {
    return image->bits_per_pixel == 32 && image->bytes_per_line == width * 4 &&
           image->red_mask == 0xFF0000 && image->green_mask == 0xFF00 && image->blue_mask == 0xFF &&
           image->byte_order == (__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__ ? LSBFirst : MSBFirst);
}

// Sets up the shared memory an image of the window lives in; false when the server offers none,
// cannot attach it (another machine) or lays its pixels out otherwise.
bool startshm(Image& im, int width, int height) {
    if (!XShmQueryExtension(x11.shared.display)) return false;
    XImage* image = XShmCreateImage(x11.shared.display, x11.visual,
                                    static_cast<unsigned>(x11.depth), ZPixmap, nullptr, &im.segment,
                                    static_cast<unsigned>(width), static_cast<unsigned>(height));
    if (!image) return false;
    im.segment.shmid =
        laidout(image, width)
            ? shmget(IPC_PRIVATE, static_cast<std::size_t>(image->bytes_per_line) * height,
                     IPC_CREAT | 0600)
            : -1;
    void* memory = im.segment.shmid >= 0 ? shmat(im.segment.shmid, nullptr, 0) : nullptr;
    if (memory == reinterpret_cast<void*>(-1)) memory = nullptr;
    if (!memory) {
        if (im.segment.shmid >= 0) shmctl(im.segment.shmid, IPC_RMID, nullptr);
        XDestroyImage(image);
        im.segment = XShmSegmentInfo{};
        return false;
    }
    im.segment.shmaddr = image->data = static_cast<char*>(memory);
    im.segment.readOnly = True;
    // A server on another machine cannot attach it; that error comes back by the sync.
    Bool attached = XShmAttach(x11.shared.display, &im.segment);
    XSync(x11.shared.display, False);
    // The segment goes with the process, however it ends.
    shmctl(im.segment.shmid, IPC_RMID, nullptr);
    if (!attached || x11.shared.failed) {
        image->data = nullptr;
        XDestroyImage(image);
        shmdt(im.segment.shmaddr);
        im.segment = XShmSegmentInfo{};
        x11.shared.failed = false;
        return false;
    }
    im.image = image;
    im.shm = true;
    x11.shared.completion = XShmGetEventBase(x11.shared.display) + ShmCompletion;
    return true;
}

// An image in the process's own memory, sent with each put; Xlib converts it on the way to a
// server whose pixels are laid out otherwise.
bool startplain(Image& im, int width, int height) {
    im.own.assign(static_cast<std::size_t>(width) * height, 0);
    XImage* image =
        XCreateImage(x11.shared.display, x11.visual, static_cast<unsigned>(x11.depth), ZPixmap, 0,
                     reinterpret_cast<char*>(im.own.data()), static_cast<unsigned>(width),
                     static_cast<unsigned>(height), 32, width * 4);
    if (!image) return false;
    image->byte_order = __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__ ? LSBFirst : MSBFirst;
    image->bits_per_pixel = 32;
    if (!laidout(image, width)) {
        image->data = nullptr;
        XDestroyImage(image);
        return false;
    }
    im.image = image;
    return true;
}

void awaitputs();

// Shows the picture in a drawing area of across x down: as large as fits, centred. A view other
// than the picture's own gets an image of the area's size, drawn and put whole at the next
// present. False when no such image can be made. Holds sharedlock.
bool reshape(int across, int down) {
    kit::View v = kit::fillview(x11.areawidth, x11.areaheight, across, down);
    if (!(v.scale > 0)) return false;
    const kit::View& was = x11.shared.view;
    if (v.scale == was.scale && v.left == was.left && v.top == was.top && v.across == was.across &&
        v.down == was.down)
        return true;
    x11.shared.view = v;
    // The server may still be reading the old image.
    if (x11.shared.scaled.image) {
        awaitputs();
        stopimage(x11.shared.scaled);
    }
    if (v.plain(x11.areawidth, x11.areaheight)) return true;
    // Shared memory only where the picture's own could be attached: after start-up a failed
    // attach goes unnoticed.
    if (!(x11.shared.picture.shm && startshm(x11.shared.scaled, across, down)) &&
        !startplain(x11.shared.scaled, across, down)) {
        x11.shared.view = kit::View{1, 0, 0, x11.areawidth, x11.areaheight};
        return false;
    }
    x11.shared.whole = true;
    return true;
}

// Opens the picture's connection and its picture, and moves the pointer's motion onto it. Any
// client may ask for a window's motion; the window thread's connection never does.
std::string startshared(int width, int height) {
    x11.shared.display = XOpenDisplay(x11.displayname.c_str());
    if (!x11.shared.display) {
        // A server that has gone since the first connection opened: asking it on that one ends
        // the program as a display lost later does.
        XSync(x11.display, False);
        return "X display " + x11.displayname + " could not be opened";
    }
    if (!startshm(x11.shared.picture, width, height) &&
        !startplain(x11.shared.picture, width, height)) {
        stopshared();
        return "X display " + x11.displayname + " cannot show a picture of " +
               std::to_string(width) + "x" + std::to_string(height) + " pixels";
    }
    x11.shared.view = kit::View{1, 0, 0, width, height};
    int zoom = x11.zoom;
    x11.shared.heardacross = x11.shared.fittedacross = width * zoom;
    x11.shared.hearddown = x11.shared.fitteddown = height * zoom;
    if (zoom > 1 && !reshape(width * zoom, height * zoom)) {
        stopshared();
        return "X display " + x11.displayname + " cannot show a picture of " +
               std::to_string(width * zoom) + "x" + std::to_string(height * zoom) + " pixels";
    }
    x11.shared.gc = XCreateGC(x11.shared.display, x11.window.load(), 0, nullptr);
    XSelectInput(x11.shared.display, x11.window.load(),
                 PointerMotionMask | EnterWindowMask | LeaveWindowMask | StructureNotifyMask);
    XSync(x11.shared.display, False);
    return {};
}

// The places a batch of X events gave the pointer, of which the last counts. A last place on
// the border followed by the pointer leaving is not a place the pointer was, but the window
// system's clamped copy of the leaving position.
struct Trail {
    bool moved = false, before = false;
    int x = 0, y = 0, beforex = 0, beforey = 0;

    void place(int nx, int ny) {
        // Scaled, places count in picture pixels, and the margins of a full screen are no place
        // in the picture.
        kit::View v = x11.shared.view;
        const Shared& s = x11.shared;
        if (s.heardacross != s.fittedacross || s.hearddown != s.fitteddown) {
            // The view reshape will fit to that size.
            kit::View next =
                kit::fillview(x11.areawidth, x11.areaheight, s.heardacross, s.hearddown);
            if (next.scale > 0) v = next;
        }
        if (!v.plain(x11.areawidth, x11.areaheight)) {
            nx = v.picturex(nx);
            ny = v.picturey(ny);
            if (nx < 0 || ny < 0 || nx >= x11.areawidth || ny >= x11.areaheight) return;
        }
        before = moved;
        beforex = x;
        beforey = y;
        moved = true;
        x = nx;
        y = ny;
    }
    void leave() {
        if (moved && (x == 0 || y == 0 || x == x11.areawidth - 1 || y == x11.areaheight - 1)) {
            moved = before;
            x = beforex;
            y = beforey;
        }
        before = false;
    }
    void settle() const {
        if (moved && x >= 0 && y >= 0 && x < x11.areawidth && y < x11.areaheight)
            kit::setpointer(x, y);
    }
};

// Handles every event the picture's connection has queued: the server's word that it has read
// a put, and the pointer's places. Holds sharedlock.
void drainshared() {
    XEvent e;
    Trail trail;
    Window w = x11.window.load();
    while (XEventsQueued(x11.shared.display, QueuedAlready) > 0) {
        XNextEvent(x11.shared.display, &e);
        if (e.type == x11.shared.completion && (x11.shared.picture.shm || x11.shared.scaled.shm)) {
            if (x11.shared.outstanding > 0) --x11.shared.outstanding;
        } else if (e.type == MotionNotify && e.xmotion.window == w) {
            trail.place(e.xmotion.x, e.xmotion.y);
        } else if (e.type == EnterNotify && e.xcrossing.window == w) {
            // Entering, the window under a pointer that has not moved yet included, is a place.
            trail.place(e.xcrossing.x, e.xcrossing.y);
        } else if (e.type == LeaveNotify && e.xcrossing.window == w) {
            trail.leave();
        } else if (e.type == ConfigureNotify && e.xconfigure.window == w) {
            x11.shared.heardacross = e.xconfigure.width;
            x11.shared.hearddown = e.xconfigure.height;
        }
    }
    trail.settle();
}

// Reads what the picture's connection has brought, without waiting or writing; holds
// sharedlock. False when it brought nothing.
bool readshared() {
    if (XEventsQueued(x11.shared.display, QueuedAfterReading) == 0) return false;
    drainshared();
    return true;
}

// Waits until the server has read every put so far, so the memory may be written again. By the
// next frame its completion has almost always come, and reading it does not sleep. Otherwise a
// round trip settles it: the server has then handled every put, even one that failed and so sent
// no completion. Holds sharedlock.
void awaitputs() {
    if (x11.shared.outstanding == 0) return;
    readshared();
    if (x11.shared.outstanding == 0) return;
    HoldPipe pipe;
    XSync(x11.shared.display, False);
    drainshared();
    x11.shared.outstanding = 0;
}

// Takes the motion the picture's connection brought; false when it brought nothing.
bool sharedmotion() {
    std::lock_guard<std::mutex> hold(x11.sharedlock);
    return x11.shared.display && readshared();
}

// The special keys the program may read, by their X names, the keypad's too when Num Lock is
// off. F11 is the window's own and never reaches the program.
constexpr kit::SpecialKey<KeySym> specialkeys[] = {
    {XK_Up, XK_KP_Up, keyup},
    {XK_Down, XK_KP_Down, keydown},
    {XK_Left, XK_KP_Left, keyleft},
    {XK_Right, XK_KP_Right, keyright},
    {XK_Home, XK_KP_Home, keyhome},
    {XK_End, XK_KP_End, keyend},
    {XK_Prior, XK_KP_Prior, keypageup},
    {XK_Next, XK_KP_Next, keypagedown},
    {XK_Insert, XK_KP_Insert, keyinsert},
    {XK_Delete, XK_KP_Delete, keydelete},
};

// A key pressed in the window, for the program's getch: a special key by its code, anything
// else by the one character it types (Return gives 13, Esc 27), and nothing for a key that types
// none (Shift) or more than one byte.
void presskey(XKeyEvent& key) {
    char text[8];
    KeySym sym = NoSymbol;
    int length = XLookupString(&key, text, sizeof text, &sym, nullptr);
    if (int code = kit::specialcode(sym, specialkeys)) {
        kit::pressspecial(code);
        return;
    }
    if (sym == XK_F11) return;
    if (length == 1) kit::presskey(static_cast<unsigned char>(text[0]));
}

// The drawing area is now across x down: the view follows it. True when the view changed, and
// the window must show everything again.
bool resized(int across, int down) {
    std::lock_guard<std::mutex> hold(x11.sharedlock);
    x11.shared.fittedacross = across;
    x11.shared.fitteddown = down;
    const kit::View& v = x11.shared.view;
    if (across == v.across && down == v.down) return false;
    reshape(across, down);
    return true;
}

// Whether a window manager runs: it names its own window on the root (EWMH).
bool managed() {
    Window root = DefaultRootWindow(x11.display);
    Atom type = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    bool found =
        XGetWindowProperty(x11.display, root, atom("_NET_SUPPORTING_WM_CHECK"), 0, 1, False,
                           XA_WINDOW, &type, &format, &items, &after, &data) == Success &&
        type == XA_WINDOW && items == 1;
    if (data) XFree(data);
    return found;
}

// The room the screen offers a window's drawing area: the work area the window manager keeps
// free of panels (_NET_WORKAREA), else the whole screen. A frame is put round a window only once
// it maps, so under a window manager a frame's usual size is left for it.
void room(int& across, int& down) {
    Screen* screen = DefaultScreenOfDisplay(x11.display);
    across = WidthOfScreen(screen);
    down = HeightOfScreen(screen);
    Atom type = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(x11.display, DefaultRootWindow(x11.display), atom("_NET_WORKAREA"), 0, 4,
                           False, XA_CARDINAL, &type, &format, &items, &after, &data) == Success &&
        type == XA_CARDINAL && format == 32 && items == 4) {
        const auto* area = reinterpret_cast<const long*>(data);
        if (area[2] > 0 && area[3] > 0) {
            across = static_cast<int>(std::min<long>(area[2], across));
            down = static_cast<int>(std::min<long>(area[3], down));
        }
    }
    if (data) XFree(data);
    if (managed()) {
        across -= 16;
        down -= 48;
    }
}

// F11: the window fills the screen, or goes back to its own size and place. A window manager
// is asked (EWMH), after the size hints let the window grow, since a window of fixed size may
// not fill the screen; without one, the window moves and sizes itself. The view follows the
// size the window then gets (resized).
void togglefullscreen() {
    Window w = x11.window.load();
    Screen* screen = DefaultScreenOfDisplay(x11.display);
    x11.fullscreen = !x11.fullscreen;
    XSizeHints* size = sizehints(x11.windowleft, x11.windowtop, x11.windowwidth, x11.windowheight);
    if (x11.fullscreen) size->flags &= ~(PMinSize | PMaxSize);
    if (!managed()) {
        if (x11.fullscreen)
            XMoveResizeWindow(x11.display, w, 0, 0, static_cast<unsigned>(WidthOfScreen(screen)),
                              static_cast<unsigned>(HeightOfScreen(screen)));
        else
            XMoveResizeWindow(x11.display, w, x11.windowleft, x11.windowtop,
                              static_cast<unsigned>(x11.windowwidth),
                              static_cast<unsigned>(x11.windowheight));
        XSetWMNormalHints(x11.display, w, size);
        XFree(size);
        XFlush(x11.display);
        return;
    }
    if (x11.fullscreen) XSetWMNormalHints(x11.display, w, size);
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = w;
    e.xclient.message_type = atom("_NET_WM_STATE");
    e.xclient.format = 32;
    // _NET_WM_STATE_ADD or _REMOVE, the state, no second state, from a normal application.
    e.xclient.data.l[0] = x11.fullscreen ? 1 : 0;
    e.xclient.data.l[1] = static_cast<long>(atom("_NET_WM_STATE_FULLSCREEN"));
    e.xclient.data.l[3] = 1;
    XSendEvent(x11.display, DefaultRootWindow(x11.display), False,
               SubstructureNotifyMask | SubstructureRedirectMask, &e);
    if (!x11.fullscreen) XSetWMNormalHints(x11.display, w, size);
    XFree(size);
    XFlush(x11.display);
}

void handle(XEvent& e, kit::Asked& asked) {
    Window w = x11.window.load();
    switch (e.type) {
        case ConfigureNotify:
            if (e.xconfigure.window == w && resized(e.xconfigure.width, e.xconfigure.height))
                asked.uncovered = true;
            return;
        case Expose:
            // What was last shown is kept, so an uncovered window only needs showing again.
            if (e.xexpose.window == w) asked.uncovered = true;
            return;
        case ClientMessage:
            if (e.xclient.window != w || e.xclient.message_type != x11.protocols) return;
            if (static_cast<Atom>(e.xclient.data.l[0]) == x11.deletewindow) asked.close = true;
            if (static_cast<Atom>(e.xclient.data.l[0]) == x11.ping) {
                // The window manager asks whether the program still answers; it does.
                Window root = DefaultRootWindow(x11.display);
                e.xclient.window = root;
                XSendEvent(x11.display, root, False,
                           SubstructureNotifyMask | SubstructureRedirectMask, &e);
                XFlush(x11.display);
            }
            return;
        case KeyPress:
            if (e.xkey.window != w) return;
            // F11 is the window's own: it never reaches the program's keys. Nor does Esc in full
            // screen, which leaves it first.
            if (XLookupKeysym(&e.xkey, 0) == XK_F11 ||
                (x11.fullscreen && XLookupKeysym(&e.xkey, 0) == XK_Escape))
                togglefullscreen();
            else
                presskey(e.xkey);
            return;
        case DestroyNotify:
            if (e.xdestroywindow.window == w)
                kit::lostdisplay("the window was destroyed by another program");
            return;
        default:
            return;
    }
}

// Handles the events the window thread's connection brought; false when there were none.
bool handlequeued(kit::Asked& asked) {
    if (XEventsQueued(x11.display, QueuedAfterReading) == 0) return false;
    XEvent e;
    while (XEventsQueued(x11.display, QueuedAlready) > 0) {
        XNextEvent(x11.display, &e);
        handle(e, asked);
    }
    return true;
}

std::string open(const char* title, int left, int top, int width, int height) {
    // Blocked on this thread, the one that talks to the display, a write to a server that has
    // gone fails instead of raising SIGPIPE, and the loss is reported.
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
    // Xlib's own handlers end the process with exit, which aborts it while initwindow waits for
    // this thread; ours go in before the first connection opens, so a server that dies during
    // start-up ends the program as one lost later does.
    XSetErrorHandler(xerror);
    XSetIOErrorHandler(ioerror);
    const char* name = std::getenv("DISPLAY");
    x11.displayname = name ? name : "";
    x11.display = XOpenDisplay(x11.displayname.c_str());
    if (!x11.display) return "X display " + x11.displayname + " could not be opened";
    std::string failure = choosevisual();
    if (!failure.empty()) {
        XCloseDisplay(x11.display);
        x11.display = nullptr;
        return failure;
    }
    x11.areawidth = width;
    x11.areaheight = height;
    Window root = DefaultRootWindow(x11.display);
    x11.colormap = x11.visual == DefaultVisual(x11.display, DefaultScreen(x11.display))
                       ? DefaultColormap(x11.display, DefaultScreen(x11.display))
                       : XCreateColormap(x11.display, root, x11.visual, AllocNone);
    XSetWindowAttributes a{};
    // Black on screen as soon as it maps, before the first frame is put; opaque to a compositor.
    a.background_pixel = x11.opaquebyte ? 0xFF000000ul : 0;
    a.border_pixel = 0;
    a.colormap = x11.colormap;
    // Keys come on this connection, which the window thread always reads, so a key reaches the
    // queue at once whatever the program does; F11 among them.
    a.event_mask = ExposureMask | StructureNotifyMask | KeyPressMask;
    int roomacross = 0, roomdown = 0;
    room(roomacross, roomdown);
    int zoom = x11.zoom = kit::fitzoom(width, height, roomacross, roomdown);
    x11.windowleft = left;
    x11.windowtop = top;
    x11.windowwidth = width * zoom;
    x11.windowheight = height * zoom;
    x11.fullscreen = false;
    x11.window =
        XCreateWindow(x11.display, root, left, top, static_cast<unsigned>(x11.windowwidth),
                      static_cast<unsigned>(x11.windowheight), 0, x11.depth, InputOutput,
                      x11.visual, CWBackPixel | CWBorderPixel | CWColormap | CWEventMask, &a);
    x11.protocols = atom("WM_PROTOCOLS");
    x11.deletewindow = atom("WM_DELETE_WINDOW");
    x11.ping = atom("_NET_WM_PING");
    describe(title, left, top, x11.windowwidth, x11.windowheight);
    if (x11.wakefd.load() < 0) x11.wakefd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    // Before the window maps, so that its first motion, and entering it, already come on the
    // picture's connection.
    failure = x11.wakefd.load() < 0
                  ? "the window thread cannot be woken: " + std::string(std::strerror(errno))
                  : startshared(width, height);
    if (!failure.empty()) {
        Window w = x11.window.exchange(0);
        XDestroyWindow(x11.display, w);
        if (x11.colormap != DefaultColormap(x11.display, DefaultScreen(x11.display)))
            XFreeColormap(x11.display, x11.colormap);
        XCloseDisplay(x11.display);
        x11.display = nullptr;
        return failure;
    }
    XMapWindow(x11.display, x11.window.load());
    if (awaitmap(1000)) placeframe(left, top);
    // The server painted the window black as it mapped; from now on the frames paint it all, and
    // an uncovered part keeps what it had until the picture is put again, never flashing black.
    XSetWindowBackgroundPixmap(x11.display, x11.window.load(), None);
    XSync(x11.display, False);
    return {};
}

// The window's picture: under shared memory that is what the server reads, so the core's
// frames go there directly, once the server has read the last put from it.
std::uint32_t* pixelbuffer(int width, int height) {
    std::lock_guard<std::mutex> hold(x11.sharedlock);
    if (!x11.shared.picture.image || width != x11.areawidth || height != x11.areaheight)
        return nullptr;
    awaitputs();
    return reinterpret_cast<std::uint32_t*>(x11.shared.picture.image->data);
}

// The view's pixels in the image's format: a compositor reads a 32-bit visual's top byte as
// opacity.
kit::Inks inks() {
    std::uint32_t opaque = x11.opaquebyte ? 0xFF000000u : 0;
    return {0xFFFFFFu | opaque, opaque, 0x606060u | opaque};
}

// Puts the view of the rectangles of the picture: at a whole scale each picture pixel a square
// of the scaled image, at any other the frame's shapes drawn again there; the whole drawing area,
// margins and walls too, after the view changed. Holds sharedlock, with the server done reading
// the scaled image.
void presentscaled(const std::uint32_t* pixels, const kit::Rect* rects, int count) {
    const kit::View& v = x11.shared.view;
    auto* out = reinterpret_cast<std::uint32_t*>(x11.shared.scaled.image->data);
    std::uint32_t opaque = x11.opaquebyte ? 0xFF000000u : 0;
    kit::Rect all{0, 0, x11.areawidth, x11.areaheight};
    kit::Rect area{0, 0, v.across, v.down};
    bool whole = x11.shared.whole;
    x11.shared.whole = false;
    if (whole) {
        rects = &all;
        count = 1;
    }
    const kit::Shapes& shapes = kit::presentedshapes();
    if (v.whole()) {
        if (whole)
            kit::drawview(kit::Shapes{}, pixels, x11.areawidth, x11.areaheight, v, out, v.across,
                          area, inks());
        for (int i = 0; i < count; ++i)
            kit::scalerect(pixels, x11.areawidth, rects[i], v, out, opaque);
    } else {
        for (int i = 0; i < count; ++i)
            kit::drawview(shapes, pixels, x11.areawidth, x11.areaheight, v, out, v.across,
                          whole ? area : v.onarea(rects[i]), inks());
    }
    HoldPipe pipe;
    Window w = x11.window.load();
    for (int i = 0; i < count; ++i) {
        kit::Rect r = whole ? area : v.onarea(rects[i]);
        auto across = static_cast<unsigned>(r.width), down = static_cast<unsigned>(r.height);
        if (x11.shared.scaled.shm)
            XShmPutImage(x11.shared.display, w, x11.shared.gc, x11.shared.scaled.image, r.x, r.y,
                         r.x, r.y, across, down, i == count - 1);
        else
            XPutImage(x11.shared.display, w, x11.shared.gc, x11.shared.scaled.image, r.x, r.y, r.x,
                      r.y, across, down);
    }
    if (x11.shared.scaled.shm && count > 0) ++x11.shared.outstanding;
    XFlush(x11.shared.display);
}

void present(const std::uint32_t* pixels, int width, int height, const kit::Rect* rects,
             int count) {
    std::lock_guard<std::mutex> hold(x11.sharedlock);
    if (!x11.shared.picture.image || width != x11.areawidth || height != x11.areaheight) return;
    auto* picture = reinterpret_cast<std::uint32_t*>(x11.shared.picture.image->data);
    // Frames the core kept itself are copied in first, once the server has read the last put.
    bool copy = pixels != picture;
    if (copy) awaitputs();
    std::uint32_t opaque = x11.opaquebyte ? 0xFF000000u : 0;
    // Only a compositor's opacity byte may be missing from what is already in place.
    if (copy || opaque)
        for (int i = 0; i < count; ++i) {
            const kit::Rect& r = rects[i];
            for (int y = r.y; y < r.y + r.height; ++y) {
                std::size_t at = static_cast<std::size_t>(y) * width + r.x;
                const std::uint32_t* from = copy ? pixels + at : picture + at;
                for (int x = 0; x < r.width; ++x) picture[at + x] = from[x] | opaque;
            }
        }
    // The picture stays whole in its own image, for a view that turns plain again.
    if (!x11.shared.view.plain(x11.areawidth, x11.areaheight)) {
        awaitputs();
        presentscaled(picture, rects, count);
        return;
    }
    HoldPipe pipe;
    Window w = x11.window.load();
    // Under shared memory the server says when it has read the puts with one completion, after
    // the last.
    for (int i = 0; i < count; ++i) {
        const kit::Rect& r = rects[i];
        auto across = static_cast<unsigned>(r.width), down = static_cast<unsigned>(r.height);
        if (x11.shared.picture.shm)
            XShmPutImage(x11.shared.display, w, x11.shared.gc, x11.shared.picture.image, r.x, r.y,
                         r.x, r.y, across, down, i == count - 1);
        else
            XPutImage(x11.shared.display, w, x11.shared.gc, x11.shared.picture.image, r.x, r.y, r.x,
                      r.y, across, down);
    }
    if (x11.shared.picture.shm && count > 0) ++x11.shared.outstanding;
    XFlush(x11.shared.display);
}

kit::Event wait(int timeoutms, bool motion) {
    kit::Asked asked;
    // Every request has gone out and every event the connections held has been read, so poll
    // sees whatever comes next.
    XFlush(x11.display);
    bool moved = motion && sharedmotion();
    if (!handlequeued(asked) && !moved) {
        pollfd fds[3] = {{ConnectionNumber(x11.display), POLLIN, 0},
                         {x11.wakefd.load(), POLLIN, 0},
                         {motion ? ConnectionNumber(x11.shared.display) : -1, POLLIN, 0}};
        if (poll(fds, 3, timeoutms) > 0) {
            if (fds[1].revents) {
                std::uint64_t count;
                // Reading only resets the count; a failed read leaves it set, so the next poll
                // returns at once and nothing is lost.
                [[maybe_unused]] ssize_t drained = read(fds[1].fd, &count, sizeof count);
            }
            if (fds[2].revents) sharedmotion();
            if (fds[0].revents) handlequeued(asked);
        }
    }
    return asked.event();
}

// Reading, unlike writing, raises no signal when the server has gone.
void takemotion() {
    sharedmotion();
}

void retitle(const char* title) {
    settitle(title);
    XFlush(x11.display);
}

void wake() {
    if (int fd = x11.wakefd.load(); fd >= 0) {
        std::uint64_t one = 1;
        // The only failure is a full count, which is already a wake waiting to be read.
        [[maybe_unused]] ssize_t sent = write(fd, &one, sizeof one);
    }
}

void close() {
    {
        std::lock_guard<std::mutex> hold(x11.sharedlock);
        stopshared();
    }
    Window w = x11.window.exchange(0);
    if (!x11.display) return;
    if (w) XDestroyWindow(x11.display, w);
    if (x11.colormap && x11.colormap != DefaultColormap(x11.display, DefaultScreen(x11.display)))
        XFreeColormap(x11.display, x11.colormap);
    x11.colormap = 0;
    XCloseDisplay(x11.display);
    x11.display = nullptr;
}

}  // namespace

const kit::Backend& kit::x11backend() {
    static const Backend backend{
        "x11",
        true,  // windowthread
        Shows::programthread,
        open,
        pixelbuffer,
        present,
        wait,
        takemotion,
        wake,
        tightpause,
        close,
        retitle,
    };
    return backend;
}
