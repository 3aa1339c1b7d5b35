#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "app/run.h"
#include "app/scene.h"
#include "shared/pointerfile.h"

// The determinism run: a fixed scene and a fixed pointer script, the same on every C library
// and CPU, run through frame() on the headless kit. The native unit tests, the Windows unit
// tests under Wine and the browser build's WebAssembly under Node all run it and compare what it
// gives with the figures stored in expected.h.

// FNV-1a, 64 bits, fed each value's bytes from the lowest up whatever the machine's order.
class Fnv {
public:
    void add(std::uint64_t v) {
        for (int i = 0; i < 8; ++i) {
            h ^= (v >> (8 * i)) & 0xff;
            h *= 0x100000001b3ull;
        }
    }
    void add(double d) {
        std::uint64_t v;
        std::memcpy(&v, &d, sizeof v);
        add(v);
    }
    void add(Vector v) {
        add(v.getx());
        add(v.gety());
    }
    std::uint64_t value() const { return h; }

private:
    std::uint64_t h = 0xcbf29ce484222325ull;
};

constexpr int determinismframes = 3000;
constexpr int determinismcheckpoint = 500;

// Twenty circles at explicit places and radii, at rest, as place() would leave them but
// without rand().
Circles fixedscene();

// Where the pointer is during frame f: integer arithmetic only, so every platform agrees. In
// frames 750 to 1499 it moves on to the next frame's point between the two pairs of reads.
Pointer scriptedpointer(int f);

struct DeterminismRun {
    // One running FNV-1a hash, fed after every frame with the bits of every circle's pos and
    // prevpos and of acceleration, and read at the end of frames 499, 999, ..., 2999.
    std::vector<std::uint64_t> positions;
    // FNV-1a over the picture's pixels, shown during the same frames' pause.
    std::vector<std::uint64_t> pictures;
    // How many frames began with two circles overlapping, ended with a circle other than 0
    // against a wall, and began with the rod's ends not 150 apart: each part of the frame
    // was busy.
    int contactframes = 0;
    int wallframes = 0;
    int rodframes = 0;
};

// A key the player presses during the run: just before read `read` (0 to 3) of the frame run
// `frame`-th, counted from 0 however the keys paused it or started it over.
struct TimedKey {
    int frame;
    int read;
    bool special;  // a special key: code after a 0
    int code;
};

// Opens the headless window and runs the scene through the frame loop; the process-wide state
// must be a fresh program's (the pull (0, 500), no kit hooks). Leaves acceleration as the last
// frame set it. With keys, they are pressed as they come and taken between frames as the toy
// takes them (app/play.h).
DeterminismRun rundeterminism(const std::vector<TimedKey>& keys = {});

// The run played again from its reads (`path`, what its frames read, as a pointer file holds
// them) by the window's player, which takes its keys between frames: `keys` pressed before the
// frames they name, of which `read` means nothing here. Any pace gives the run's frames.
DeterminismRun replaydeterminism(const PointerPath& path, const std::vector<TimedKey>& keys);
