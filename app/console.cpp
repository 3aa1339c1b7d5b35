#include "app/console.h"

#ifdef _WIN32
#include <windows.h>
#endif

void letconsolego() {
#ifdef _WIN32
    // Two places are enough to tell "only us" from "us and a shell".
    DWORD attached[2];
    if (GetConsoleWindow() != nullptr && GetConsoleProcessList(attached, 2) == 1) FreeConsole();
#endif
}
