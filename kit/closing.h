#pragma once

// A close request ends the process at once (kit/core.cpp). A program that must finish something
// first (writing out a recording, say) names a function here: the window thread calls it
// just before the process ends, while the program's own thread may still be drawing. It may end
// the process itself, with another status.
namespace kit {

void atclose(void (*hook)());

}  // namespace kit
