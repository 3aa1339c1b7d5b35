/*
 * Computes the rand() sequence of one of three C libraries. The constructor sets the state that
 * the first call starts from, and each call advances it and returns a non-negative int. The glibc
 * case works in the ring; the other two keep one word of state.
 */
#include "app/libraryrand.h"

LibraryRand::LibraryRand(Library which) : library(which) {
    switch (library) {
        case Library::glibc: {
            // srandom(1): 31 words of a Park-Miller sequence, then 310 values thrown away.
            std::uint32_t r[344];
            r[0] = 1;
            for (int i = 1; i < 31; ++i)
                r[i] = static_cast<std::uint32_t>(16807ULL * r[i - 1] % 2147483647ULL);
            for (int i = 31; i < 34; ++i) r[i] = r[i - 31];
            for (int i = 34; i < 344; ++i) r[i] = r[i - 31] + r[i - 3];
            // Keeps r[310] to r[343], oldest at index 0, so the first call adds r[313] and r[341].
            for (int i = 0; i < 34; ++i) ring[i] = r[310 + i];
            next = 0;
            break;
        }
        case Library::musl:
            state = 0;
            break;
        case Library::msvcrt:
            state = 1;
            break;
    }
}

int LibraryRand::operator()() {
    switch (library) {
        case Library::glibc: {
            // ring[next] is the value 34 back, so 31 back and 3 back sit 3 and 31 after it.
            std::uint32_t v = ring[(next + 3) % 34] + ring[(next + 31) % 34];
            ring[next] = v;
            next = (next + 1) % 34;
            return static_cast<int>(v >> 1);
        }
        case Library::musl:
            state = 6364136223846793005ULL * state + 1;
            return static_cast<int>(state >> 33);
        case Library::msvcrt:
            // The mask keeps the state to 32 bits: from 1 it becomes 2745024, and the first value
            // is 41.
            state = (state * 214013 + 2531011) & 0xFFFFFFFFu;
            return static_cast<int>(state >> 16 & 0x7FFF);
    }
    return 0;
}
