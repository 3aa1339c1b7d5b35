#pragma once

#include <cstdint>

#include "shared/scenelibrary.h"

// rand() as a C library computes it from its unseeded start: the values it returns one after
// another, from the start of its sequence.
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
