#pragma once

// The pointer as the program reads it. One place for every thread: a window's back end sets it
// as the pointer moves, a program without a window places it itself, and the program's thread
// reads it through mousex and mousey.
namespace kit {

// Where mousex and mousey report the pointer from now on, from any thread.
void setpointer(int x, int y);

// mousex and mousey: the pointer as setpointer last placed it, each read noted for the frame's
// reads (kit/readlog.h).
int pointerx();
int pointery();

// Where setpointer last placed the pointer, with no read noted: for a program that needs where
// the pointer is without a frame reading it, or hands it to another program.
void placedpointer(int& x, int& y);

// Whether setpointer has placed the pointer at all.
bool pointerplaced();

// The pointer as a program starts: at 0, 0 and never placed.
void resetpointer();

}  // namespace kit
