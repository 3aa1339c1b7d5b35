#include "tests/determinism/run.h"

#include <cstring>

#include "app/play.h"
#include "kit/headless.h"
#include "kit/keys.h"
#include "kit/pointer.h"
#include "shared/pointerfile.h"
#include "tests/kitcalls.h"
#include "tests/picturepixels.h"

namespace {

// Up from lo to hi and back down, period frames a round trip.
int triangle(int f, int period, int lo, int hi) {
    int half = period / 2;
    int t = f % period;
    int along = t < half ? t : period - t;
    return lo + (hi - lo) * along / half;
}

bool overlapping(const Circles& circles) {
    for (int i = 0; i < size - 1; ++i)
        for (int j = i + 1; j < size; ++j)
            if (circles[i].getr() + circles[j].getr() >
                (circles[j].getpos() - circles[i].getpos()).length())
                return true;
    return false;
}

bool againstawall(const Circles& circles) {
    for (int k = 1; k < size; ++k) {
        double r = circles[k].getr(), x = circles[k].getpos().getx(),
               y = circles[k].getpos().gety();
        if (x == r || y == r || x == width - r || y == height - r) return true;
    }
    return false;
}

}  // namespace

Circles fixedscene() {
    static const double xs[size] = {412, 87,  655, 233, 501, 760, 150, 318, 690, 44,
                                    575, 266, 729, 12,  397, 612, 188, 473, 352, 540};
    static const double rs[size] = {10, 33, 7,  41, 22, 0,  18, 29, 44, 15,
                                    36, 3,  25, 12, 39, 20, 8,  31, 27, 16};
    Circles circles = makecircles();
    for (int i = 0; i < size; ++i) {
        circles[i].setpos(Vector(xs[i], 55.0 + 5.0 * i));
        circles[i].setprevpos(circles[i].getpos());
        circles[i].setr(rs[i]);
    }
    return circles;
}

// Four acts of 750 frames: the pointer never moved, so everything is pulled into the top left
// corner; a sweep over the whole window; a jump from corner to corner every 60 frames; and a
// slow circle about the centre through the heap.
Pointer scriptedpointer(int f) {
    if (f < 750) return {0, 0};
    if (f < 1500) return {triangle(f, 480, 0, 799), triangle(f, 330, 0, 599)};
    if (f < 2250) {
        static const Pointer corners[] = {{799, 599}, {0, 599}, {799, 0}, {0, 0}, {400, 599}};
        return corners[(f / 60) % 5];
    }
    return {triangle(f, 400, 150, 650), triangle(f + 100, 400, 100, 500)};
}

namespace {

// What the run's figures take from each frame: the hashes at the checkpoints, and how busy each
// part of the frame was.
struct Tally {
    DeterminismRun figures;
    Fnv positions;

    // What a frame begins with is what the frame before it left.
    void begins(const Circles& c) {
        figures.contactframes += overlapping(c);
        figures.rodframes += (c[11].getpos() - c[9].getpos()).length() != 150.0;
    }

    void ended(int f, const Circles& c) {
        figures.wallframes += againstawall(c);
        for (const Circle& one : c) {
            positions.add(one.getpos());
            positions.add(one.getprevpos());
        }
        positions.add(acceleration);
        if (f + 1 < determinismframes) begins(c);
        if ((f + 1) % determinismcheckpoint) return;
        figures.positions.push_back(positions.value());
        Fnv pixels;
        for (std::uint32_t p : picturepixels(headless_picture())) pixels.add(std::uint64_t{p});
        figures.pictures.push_back(pixels.value());
    }
};

void press(const TimedKey& k) {
    k.special ? kit::pressspecial(k.code) : kit::presskey(k.code);
}

}  // namespace

DeterminismRun rundeterminism(const std::vector<TimedKey>& keys) {
    openwindow();
    Circles circles = fixedscene();
    Tally tally;
    // While it sweeps, the hand moves on between the frame's two pairs of reads, of four a
    // frame: circle 0 takes this frame's point and the pull the next one's.
    int reads = 0;
    kitcalls::onpointerread([&reads, &keys] {
        int read = reads++, f = read / 4;
        for (const TimedKey& k : keys)
            if (k.frame == f && k.read == read % 4) press(k);
        if (read % 4 != 2 || f < 750 || f >= 1500) return;
        Pointer next = scriptedpointer(f + 1);
        kit::setpointer(next.x, next.y);
    });
    tally.begins(circles);
    Controls controls;
    BeforeFrame takingkeys = nullptr;
    if (!keys.empty()) takingkeys = [&controls](Player& p) { takekeys(controls, p); };
    run(
        circles, scriptedpointer, determinismframes,
        [&tally](int f, const Circles& c) { tally.ended(f, c); }, takingkeys);
    kitcalls::onpointerread(nullptr);
    return tally.figures;
}

DeterminismRun replaydeterminism(const PointerPath& path, const std::vector<TimedKey>& keys) {
    openwindow();
    Tally tally;
    Player player(fixedscene());
    player.readsession(path, fixedscene());
    tally.begins(player.circles());
    Controls controls;
    player.play(
        determinismframes,
        [&](Player& p) {
            for (const TimedKey& k : keys)
                if (k.frame == p.frame()) press(k);
            return takekeys(controls, p);
        },
        [&tally](const Player& p) { tally.ended(p.frame() - 1, p.circles()); });
    return tally.figures;
}
