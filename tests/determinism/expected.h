#pragma once

#include <cstdint>

#include "tests/determinism/run.h"

// What the determinism run gives, checkpoint by checkpoint (after frames 499, 999, ..., 2999).
// Derived once, from the program at the time this file was written, by
//   cmake --build build --target determinism_check && build/tests/determinism/determinism_check
// on x86-64 Debian with GCC 12, which printed
//   positions: 0xa075379dc7fd08dc 0x12a330621004fdfa 0x43d8f56612eab125 0x8736c95523bd5c78
//              0xd7521c480991986f 0x1be4fbb9e6e1b425
//   pictures: 0xd13bfd4b8a6461a5 0x8adb3c11986cb725 0x24477d7e850cef65 0xf8a5ce38be3fc3dc
//             0x57338558a4617f5c 0x4dc0cf9f970aff45
//   contact frames 2917, wall frames 2897, rod frames 2997
// and the MinGW-w64 build under Wine and the Emscripten build under Node gave the same. The
// arithmetic itself is pinned apart from the code by the hand-worked cases in the unit tests;
// these figures pin every frame of a long run to it, on every platform.
// A deliberate change to the scene's behaviour changes them: run the program again and replace
// them, saying why in the commit.
constexpr std::uint64_t expectedpositions[determinismframes / determinismcheckpoint] = {
    0xa075379dc7fd08dc, 0x12a330621004fdfa, 0x43d8f56612eab125,
    0x8736c95523bd5c78, 0xd7521c480991986f, 0x1be4fbb9e6e1b425,
};
constexpr std::uint64_t expectedpictures[determinismframes / determinismcheckpoint] = {
    0xd13bfd4b8a6461a5, 0x8adb3c11986cb725, 0x24477d7e850cef65,
    0xf8a5ce38be3fc3dc, 0x57338558a4617f5c, 0x4dc0cf9f970aff45,
};

// The same run with keys pressed while the pointer moves (KeysThatStartOverGiveTheirStoredFrames in
// determinism_test.cpp): the scene started over after frames 600, 1800 and, while paused, 2400.
// Derived once from the figures that test prints when they differ, on x86-64 Debian with GCC 12:
//   positions: 0xa075379dc7fd08dc 0x951a8e7c202c7eec 0xcc3a3d88459f0624 0x25c2ed57b0de3a1f
//              0xc3793630692d9e34 0x696d0df7459fe8bf
//   pictures: 0xd13bfd4b8a6461a5 0xe1bd1953aa1defbc 0x363292a2183a911c 0x3bbf469bfe572485
//             0x433cbfb8c19cb95c 0x29b84e6a1355ce9c
//   contact frames 2906, wall frames 2903, rod frames 2996
// The first checkpoint, before any restart, is the plain run's.
constexpr std::uint64_t expectedkeyedpositions[determinismframes / determinismcheckpoint] = {
    0xa075379dc7fd08dc, 0x951a8e7c202c7eec, 0xcc3a3d88459f0624,
    0x25c2ed57b0de3a1f, 0xc3793630692d9e34, 0x696d0df7459fe8bf,
};
constexpr std::uint64_t expectedkeyedpictures[determinismframes / determinismcheckpoint] = {
    0xd13bfd4b8a6461a5, 0xe1bd1953aa1defbc, 0x363292a2183a911c,
    0x3bbf469bfe572485, 0x433cbfb8c19cb95c, 0x29b84e6a1355ce9c,
};

// The recorder's trace of its own scene, 150 frames: the program as the user runs it, so the scene
// comes from the C library's rand() and these figures hold for glibc only. The hash runs over
// the x and y of every row in order, as in the run above. Derived once with
//   build/tools/verlet-toy-record --frames 150 --trace t.csv
// (and with --pointer on RecorderTrace's "file" path), when the trace also matched frame() run
// in the test process bit for bit.
constexpr std::uint64_t expectedtracebuiltin = 0x0d9ec437cf136b2f;
constexpr std::uint64_t expectedtracefile = 0x12facfc2279bc0f1;
