#pragma once

// The pointer as the program reads it. One place for every thread: a window's back end sets it
// as the pointer moves, a program without a window places it itself, and the program's thread
// reads it through mousex and mousey.
namespace kit {

// Where mousex and mousey report the pointer from now on, from any thread.
void setpointer(int x, int y);

// mousex and mousey: the pointer as setpointer last placed it, each read noted for the frame's
// record (kit/readlog.h).
int pointerx();
int pointery();

// Where setpointer last placed the pointer, with no read noted: for handing it to another
// program that carries on the same session.
void placedpointer(int& x, int& y);

// Whether setpointer has placed the pointer at all.
bool pointerplaced();

// For a window that starts its program's frames only once the pointer first comes over it (the
// page, whose picture would otherwise pile into the corner of a pointer at 0, 0 before anyone
// looked): from now on, until setpointer first places the pointer, a read of it shows the
// picture as drawn so far and waits. `wait` is called again and again until then; it returns
// after a short while or once the pointer is placed. Called by the back end as its window opens.
void holdreads(void (*wait)());
// For a program whose reads are held, between frames: until the pointer is placed or a key
// waits, shows the picture as drawn so far and waits as a held read does, so the program can take
// its keys (and whatever they wake it for) before the pointer ever comes. True once the pointer
// is placed, and at once when the reads are not held.
bool awaitpointerorkey();
// A wait for holdreads on a thread that may block: until the pointer is placed, or ms have passed.
void awaitplacing(int ms);

}  // namespace kit
