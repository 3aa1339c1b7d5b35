#pragma once

#include "kit/picture.h"

// The back end with no window, for the recorder and the tests: the picture lives in memory, the
// program places the pointer itself (kit/pointer.h), and delay returns at once. Showing nothing
// (Shows::nothing), it may open again at any time: each initwindow starts a fresh black picture.

// The picture as it stands, to read on the program's thread between drawing calls: after a
// frame returned, what a window would show during its pause. Before any initwindow it reports
// the missing window and ends the process with status 1, as drawing does.
const Picture& headless_picture();
