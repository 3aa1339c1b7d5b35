#pragma once

// A close request ends the process at once (kit/core.cpp). A program that must finish something
// first (writing out a recording, say) names a function here: the window thread calls it
// just before the process ends, while the program's own thread may still be drawing. A lost
// display calls it too, after its error line, from whichever thread noticed. It may end the
// process itself, with another status.
namespace kit {

void atclose(void (*hook)());

// Ends the process as the window's close button does, from the program's own thread: the hook
// first, then status 0, whatever the close flag (a program asks for it itself: its Esc key).
[[noreturn]] void closewindow();

}  // namespace kit
