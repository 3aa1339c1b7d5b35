#pragma once

#include <cstdint>

#include "tests/determinism/run.h"

// What the determinism run gives, checkpoint by checkpoint (after frames 499, 999, ..., 2999).
// Derived once, from the program at the time this file was written, by
//   cmake --build build --target determinism_check && build/tests/determinism/determinism_check
// on x86-64 Debian with GCC 12, which printed
//   positions: 0xa075379dc7fd08dc 0x3f67e386924b3c33 0xa802cf7d68008758 0xcebf06680f97b6d8
//              0xda57771a26de0ca5 0xf613c577cfa2644d
//   pictures: 0xd13bfd4b8a6461a5 0x7c9061891fae4ebc 0xaaaab46a252c163c 0x5c783525f1f7021c
//             0x9b4105c0bc2a3d7c 0xedbb70c5aabfd2fc
//   contact frames 2919, wall frames 2899, rod frames 2992
// and the MinGW-w64 build under Wine and the Emscripten build under Node gave the same. The
// arithmetic itself is pinned apart from the code by the hand-worked cases in the unit tests;
// these figures pin every frame of a long run to it, on every platform.
// A deliberate change to the scene's behaviour changes them: run the program again and replace
// them, saying why in the commit.
constexpr std::uint64_t expectedpositions[determinismframes / determinismcheckpoint] = {
    0xa075379dc7fd08dc, 0x3f67e386924b3c33, 0xa802cf7d68008758,
    0xcebf06680f97b6d8, 0xda57771a26de0ca5, 0xf613c577cfa2644d,
};
constexpr std::uint64_t expectedpictures[determinismframes / determinismcheckpoint] = {
    0xd13bfd4b8a6461a5, 0x7c9061891fae4ebc, 0xaaaab46a252c163c,
    0x5c783525f1f7021c, 0x9b4105c0bc2a3d7c, 0xedbb70c5aabfd2fc,
};
