#pragma once

#include <X11/Xlib.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

// A test's own connection to an X display: finds windows, moves the pointer, takes
// screenshots and asks windows to close, as a user and a window manager would.
class Desktop {
public:
    explicit Desktop(const std::string& display);
    ~Desktop();
    Desktop(const Desktop&) = delete;
    Desktop& operator=(const Desktop&) = delete;

    bool ok() const { return dpy != nullptr; }

    Window root() const { return DefaultRootWindow(dpy); }
    // A mapped window whose WM_NAME or _NET_WM_NAME is title, top-level ones first; 0 if
    // there is none.
    Window find(const std::string& title);
    // The same, looked for every 100 ms until it shows; 0 if it has not by deadline.
    Window waitfor(const std::string& title, std::chrono::steady_clock::time_point deadline);

    struct Geometry {
        int x, y, width, height;  // the drawing area, x and y on the screen
    };
    Geometry geometry(Window w);
    // Whether the size hints pin the window to this size.
    bool fixedsize(Window w, int width, int height);
    // 0x00RRGGBB row by row from the window's corner, or from x, y of it; empty if the window
    // could not be read (gone, say).
    std::vector<std::uint32_t> screenshot(Window w, int width, int height) {
        return screenshot(w, 0, 0, width, height);
    }
    std::vector<std::uint32_t> screenshot(Window w, int x, int y, int width, int height);

    // Covers this part of the screen with a grey window of the test's own until it shows, then
    // takes that window away again, as another program's window passing over would.
    void cover(int x, int y, int width, int height);
    // Moves the pointer to this point of the screen as a real mouse would.
    void movepointer(int x, int y);
    // Gives the window the keyboard's focus, as a click on it would, and presses and releases
    // the key of this key symbol (XK_r, XK_space, XK_Right) as a real keyboard would.
    void typekey(Window w, KeySym key);
    // The same for each key in turn, all sent at once, faster than any hand types.
    void typekeys(Window w, const std::vector<KeySym>& keys);
    // Sends a window-manager ping and waits for the answer, which the window sends only after
    // it has read every event queued before the ping.
    bool ping(Window w, std::chrono::milliseconds limit);
    // What a window manager sends when the user clicks the close button; false when the
    // window does not take that request.
    bool close(Window w);
    // Whether a window manager frames windows now: a window of the test's own, mapped, gets a
    // frame within half a second. A window manager claims the screen before it has finished
    // starting, and a window mapped meanwhile may never be shown; ask until this says yes.
    bool framesnewwindows();

private:
    Window findbelow(Window parent, const std::string& title, Atom netname);
    // A WM_PROTOCOLS message, as a window manager sends it: the protocol and its two values.
    void sendprotocol(Window w, Atom protocol, long first, long second);

    Display* dpy = nullptr;
    long pings = 0;
};
