#pragma once

#include <string_view>

// The C libraries whose rand places the toy's scene. The toy never seeds rand, so each library
// places the circles its own way (glibc on Linux, musl in the browser, Microsoft's C runtime on
// Windows); a pointer file names the one it was played with, so that a replay on any platform
// places the scene it was played in.
enum class Library { glibc, musl, msvcrt };

// The library this program's own rand comes from.
Library ownlibrary();
// "glibc", "musl", "msvcrt".
const char* libraryname(Library library);
// The library a name above stands for; false for any other name.
bool libraryfromname(std::string_view name, Library& library);
