#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include "app/recordingstops.h"

namespace recording {
namespace {

bool (*finishing)() = nullptr;

// Ctrl-C and closing the console write out the rest, then end the program as before.
BOOL WINAPI consolestop(DWORD) {
    finishing();
    return FALSE;
}

}  // namespace

// The console's control handler runs on a thread of its own when it comes; nothing to hold.
void holdstops() {}

void takestops(bool (*finish)()) {
    finishing = finish;
    SetConsoleCtrlHandler(consolestop, TRUE);
}

// Windows has no SIGPIPE: a closed pipe's write fails as it is.
void quietpipe() {}

}  // namespace recording
