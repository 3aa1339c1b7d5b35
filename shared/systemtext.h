#pragma once

#include <string>

// Windows' own text for a Win32 error code, on one line. Both the window and the recorder show
// it; the code is a DWORD, taken here as unsigned long so this header needs no windows.h.

// A sentence with its full stop, or "Windows error N." where the system has no text.
std::string systemtext(unsigned long code);

// The same as a clause inside a longer line: no full stop at its end.
std::string systemclause(unsigned long code);
