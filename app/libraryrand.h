#pragma once

#include <cstdint>
#include <string_view>

// rand() as each C library the toy is built with computes it from its unseeded start. The toy
// never seeds rand, so each library places the circles its own way (glibc on Linux, musl in the
// browser, Microsoft's C runtime on Windows); a recording names its library, and a replay on
// any platform places the scene it was played in.
enum class Library { glibc, musl, msvcrt };

// The library this program's own rand comes from.
Library ownlibrary();
// "glibc", "musl", "msvcrt".
const char* libraryname(Library library);
// The library a name above stands for; false for any other name.
bool libraryfromname(std::string_view name, Library& library);

// The values the library's rand returns one after another, from the start of its sequence.
class LibraryRand {
public:
    explicit LibraryRand(Library library);
    int operator()();

private:
    Library library;
    std::uint64_t state = 0;
    // glibc's additive feedback generator: its last 34 values, oldest first, in a ring.
    std::uint32_t ring[34] = {};
    int next = 0;
};
