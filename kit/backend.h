#pragma once

#include <chrono>
#include <cstdint>
#include <string>

#include "kit/pointer.h"

// What a back end provides to the kit's core (kit/core.cpp), which implements the kit's face and
// every rule of it once: the picture, the frame slot, the pointer, the close flag and the errors.
// A back end is one file of its own platform's calls; each program links exactly one.
//
// Data flows one way: drawing calls -> picture -> frame slot (at each delay) -> presenter. The
// core's window thread calls open, wait and close; canvas and present come from the window
// thread, or, when programshows says so, from the program's thread at each delay too, never
// from both at once. wake, pause and takemotion are called from the program's own thread.
namespace kit {

// A rectangle of the picture, in pixels.
struct Rect {
    int x, y, width, height;
};

namespace backend {

// Whether the core should run a window thread. A back end without a window (headless) answers
// false; the core then calls only open and pause, from the program's thread.
bool threaded();

// Opens a window whose drawing area is width x height, titled title, with the outer corner of
// its frame at (left, top) on the screen, and leaves it black on screen. Returns an empty string
// once it is up, else the reason it could not be opened (naming every display it tried).
std::string open(const char* title, int left, int top, int width, int height);

// The window's own picture-sized buffer (width x height pixels of 0x00RRGGBB, rows of width
// pixels), for the core to copy new frames straight into and then present from, which spares a
// copy; nullptr when the back end has none, and the core keeps one itself. Called on the window
// thread before each present; a buffer other than the last one holds nothing known yet.
std::uint32_t* canvas(int width, int height);

// Shows the given rectangles of pixels (width x height, 0x00RRGGBB, row by row); the rest of
// the window already shows what pixels holds. pixels stays valid and unchanged until the next
// present or close, so the back end may repaint from it meanwhile.
void present(const std::uint32_t* pixels, int width, int height, const Rect* rects, int count);

// Whether the program's thread may present its frames itself and take the pointer's motion
// after each pause (takemotion), which spares the window thread a wake for each frame and each
// motion; decided by open.
bool programshows();

enum class Event {
    none,       // woken, timed out, or nothing the core must act on
    close,      // the user asked to close the window
    uncovered,  // the window must show everything again: present it whole
};

// Handles the window's events until one the core must act on, a wake, or timeoutms have
// passed (timeoutms < 0: no limit). With motion, pointer motion is handed to kit::setpointer as
// it comes; without, the program's thread takes it (programshows). A display that is lost ends
// the process through kit::lostdisplay and never returns here.
Event wait(int timeoutms, bool motion);

// On the program's thread after a pause, when programshows: hands the pointer motion that came
// meanwhile to kit::setpointer, without waiting for any.
void takemotion();

// Makes the current or next wait return; from any thread.
void wake();

// The program's pause after it published a frame: sleeps until ms milliseconds after from, the
// moment the program called delay, as exactly as the platform allows (headless: returns at
// once). A frame the program's thread showed itself is shown within the pause, not before it.
void pause(int ms, std::chrono::steady_clock::time_point from);

// Closes the window; the last call on the window thread, when the program ends.
void close();

}  // namespace backend

// What the core offers back ends, from any thread, besides setpointer (kit/pointer.h).
// Prints "Error: " and the reason once and ends the process with status 1, whichever thread
// calls it and however often: a lost display leaves nothing to show and nothing to wait for.
[[noreturn]] void lostdisplay(const std::string& reason);

}  // namespace kit
