#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "kit/shapes.h"

// What a back end tells the kit's core (kit/core.cpp), which implements the kit's face and every
// rule of it once: the picture, the frame slot, the close flag and the errors. A back end is one
// file of its own platform's calls that fills in one description; a half it lacks is a null
// member, which the core never calls.
//
// Data flows one way: drawing calls -> picture -> frame slot (at each delay) -> presenter. A
// window thread, when the back end asks for one, calls open, wait and close; pixelbuffer and
// present come from whichever thread shows the frame (see Shows), never from two at once. wake,
// pause and takemotion are called from the program's own thread.
namespace kit {

// A rectangle of the picture, in pixels.
struct Rect {
    int x, y, width, height;
};

enum class Event {
    none,       // woken, timed out, or nothing the core must act on
    close,      // the user asked to close the window
    uncovered,  // the window must show everything again: present it whole
};

// Who puts the frames on the screen.
enum class Shows {
    // No screen: the picture is all there is. Each initwindow starts a fresh picture.
    nothing,
    // The core's window thread presents each frame the program's delay published.
    windowthread,
    // The program's thread presents its frame at each delay, which spares the window thread a
    // wake a frame, and takes the pointer's motion after each pause (takemotion). A window
    // thread, if there is one, handles the events and shows the live picture when delays stop.
    programthread,
};

struct Backend {
    // Names the back end: "sdl", "win32", "headless", ...
    const char* name;
    // Whether the core runs a window thread, which opens the window, calls wait until the
    // program ends and then close. Without one, open comes from the program's thread.
    bool windowthread;
    // Read once open has succeeded: a back end may learn only while it opens whether its
    // program's thread can show the frames.
    Shows shows;

    // Opens a window whose drawing area is width x height, titled title, with the outer corner
    // of its frame at (left, top) on the screen, and leaves it black on screen. Returns an empty
    // string once it is up, else the reason it could not be opened (naming every display it
    // tried). Null: there is nothing to open.
    std::string (*open)(const char* title, int left, int top, int width, int height);

    // The window's own picture-sized buffer (width x height pixels of 0x00RRGGBB, rows of width
    // pixels), for the core to copy new frames straight into and present from, which spares a
    // copy; nullptr when it has none just now, and the core keeps one itself. Called before each
    // present; a buffer other than the last one holds nothing known yet. Null: never one.
    std::uint32_t* (*pixelbuffer)(int width, int height);

    // Shows the given rectangles of pixels (width x height, 0x00RRGGBB, row by row); the rest of
    // the window already shows what pixels holds. pixels stays valid and unchanged until the next
    // present or close, so the back end may repaint from it meanwhile. Null for Shows::nothing.
    void (*present)(const std::uint32_t* pixels, int width, int height, const Rect* rects,
                    int count);

    // On the window thread: handles the window's events until one the core must act on, a wake,
    // or timeoutms have passed (timeoutms < 0: no limit). With motion, pointer motion is handed
    // to kit::setpointer as it comes; without, the program's thread takes it (takemotion). A
    // display that is lost ends the process through kit::lostdisplay and never returns here.
    // Null without a window thread.
    Event (*wait)(int timeoutms, bool motion);

    // On the program's thread after a pause, for Shows::programthread: hands the pointer motion
    // that came meanwhile to kit::setpointer, without waiting for any. May be null.
    void (*takemotion)();

    // Makes the current or next wait return; from any thread. Null without a window thread.
    void (*wake)();

    // The program's pause after it published a frame: sleeps until ms milliseconds after from,
    // the moment the program called delay, as exactly as the platform allows. A frame the
    // program's thread showed itself is shown within the pause, not before it. Null: delay
    // returns at once.
    void (*pause)(int ms, std::chrono::steady_clock::time_point from);

    // Closes the window: the last call on the window thread when the program ends, or on the
    // program's thread as it exits when there is no window thread. May be null.
    void (*close)();

    // Gives the open window this title: on the window thread when there is one, else on the
    // program's. Null: the title stays as it opened.
    void (*retitle)(const char* title) = nullptr;
};

// The back ends a program may use, in the order the core tries them: the first that opens is
// the one. Each program defines it once, by what it links: the back-end file itself where its
// platform has one back end, else a list of the platform's (kit/desktop.cpp).
using Backends = std::vector<const Backend*>;
Backends platformbackends();

// The back ends, each described by its own file.
const Backend& headlessbackend();  // kit/headless.cpp: no window, Shows::nothing
const Backend& x11backend();       // kit/window_x11.cpp: the desktop window on X, plain Xlib
const Backend& sdlbackend();       // kit/window_sdl.cpp: the desktop window on SDL (Wayland)
const Backend& win32backend();     // kit/window_win32.cpp: the window on plain Win32
const Backend& pagebackend();      // kit/web/page.cpp: the page, on its own thread

// What the core offers back ends, from any thread, besides setpointer (kit/pointer.h) and the
// keyboard queue (kit/keys.h).
// Prints "Error: " and the reason once and ends the process with status 1, whichever thread
// calls it and however often: a lost display leaves nothing to show and nothing to wait for.
[[noreturn]] void lostdisplay(const std::string& reason);

// The shapes of the frame being presented, for a view that draws them again at its own scale
// (kit/scaling.h); only from within present, whose caller keeps them unchanged meanwhile.
const Shapes& presentedshapes();

}  // namespace kit
