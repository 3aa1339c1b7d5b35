/*
 * Picks at compile time the library this program's rand comes from, and converts between libraries
 * and their names, with libraryname as the one source of the spellings.
 */
#include "shared/scenelibrary.h"

Library ownlibrary() {
#if defined(_WIN32)
    return Library::msvcrt;
#elif defined(__GLIBC__)
    return Library::glibc;
#else
    // Emscripten's C library is musl; so are the other Linux systems without glibc.
    return Library::musl;
#endif
}

const char* libraryname(Library library) {
    switch (library) {
        case Library::glibc:
            return "glibc";
        case Library::musl:
            return "musl";
        case Library::msvcrt:
            return "msvcrt";
    }
    return "";
}

// An unknown name leaves `library` unchanged. The match is exact, case included.
bool libraryfromname(std::string_view name, Library& library) {
    for (Library l : {Library::glibc, Library::musl, Library::msvcrt})
        if (name == libraryname(l)) {
            library = l;
            return true;
        }
    return false;
}
