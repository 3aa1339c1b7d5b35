#pragma once

#include <functional>
#include <string>
#include <vector>

#include "kit/framebuffer.h"

// The kit with no window, for tests and the recorder: the picture lives in memory, the caller
// places the pointer, and delay returns at once; the picture after a frame returned is the
// picture a window would show during its pause.
// initwindow may be called again at any time: each call starts a fresh black picture.

// Where mousex and mousey report the pointer from now on.
void headless_setpointer(int x, int y);
// Called by every mousex and mousey just before it reads the pointer, so a caller can move the
// pointer between two reads of one frame as a hand can; an empty function removes the hook.
void headless_onpointerread(std::function<void()> hook);
// Every kit call is appended to log as text such as "line(1,2,3,4)"; nullptr stops the log.
void headless_log(std::vector<std::string>* log);
// The picture as it stands, to read on the program's thread between drawing calls. Before any
// initwindow it reports the missing window and ends the process with status 1, as drawing does.
const Framebuffer& headless_picture();
