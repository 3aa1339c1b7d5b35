#pragma once

#include <cstdio>
#include <cstdlib>

// A failed check is a crash, which libFuzzer keeps as a reproducer.
#define FUZZ_CHECK(condition, what)                                            \
    do {                                                                       \
        if (!(condition)) {                                                    \
            std::fprintf(stderr, "check failed: %s (%s)\n", what, #condition); \
            std::abort();                                                      \
        }                                                                      \
    } while (0)
