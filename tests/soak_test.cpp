#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdlib>
#include <random>
#include <string>

#include "app/run.h"
#include "app/scene.h"
#include "kit/pointer.h"
#include "physics/toint.h"
#include "tests/fresh_process.h"

// Runs the real scene for many headless frames while a seeded random hand moves the pointer
// over the window, along its borders, into its corners, out of it and back, and onto other
// circles' centres, and checks after every frame that nothing has run away.

namespace {

// VERLET_SOAK_FRAMES sets the length, so make soak can run far longer than the test suite.
int soakframes() {
    const char* text = std::getenv("VERLET_SOAK_FRAMES");
    if (!text || !*text) return 1000000;
    long frames = std::strtol(text, nullptr, 10);
    return frames > INT_MAX ? INT_MAX : frames < 0 ? 0 : static_cast<int>(frames);
}

// Farther than any pointer the soak sets plus what contacts can add: a drawn position beyond
// this would mean the scene has blown up, long before toint would have to saturate.
constexpr double sane = 10000.0;

// A circle put on a point keeps its velocity, as if it had always been there.
void moveto(Circle& c, Vector to) {
    Vector velocity = c.getpos() - c.getprevpos();
    c.setpos(to);
    c.setprevpos(to - velocity);
}

// The hand: a run of frames of one kind of movement, then another kind.
class Hand {
public:
    explicit Hand(unsigned seed) : rng(seed) {}

    // Where the pointer goes for the next frame; sometimes it also puts a circle on circle 0 or
    // the rod's one end on its other, which is where a pointer put on a centre leaves them.
    Pointer move(Circles& circles) {
        if (left-- <= 0) start();
        switch (kind) {
            case Kind::wander:
                x = clampto(x + pick(-25, 25), 0, width - 1);
                y = clampto(y + pick(-25, 25), 0, height - 1);
                break;
            case Kind::edges:
                edgepoint();
                break;
            case Kind::outside:
                // Toward the target and back in: a walk that leaves the window and re-enters.
                if (x == tx && y == ty) {
                    tx = pick(0, width - 1);
                    ty = pick(0, height - 1);
                }
                x += clampto(tx - x, -40, 40);
                y += clampto(ty - y, -40, 40);
                break;
            case Kind::centres: {
                int k = pick(1, size - 1);
                Vector c = circles[k].getpos();
                x = toint(c.getx());
                y = toint(c.gety());
                // Circle 0 sits where the last frame's pointer was: a circle exactly there has
                // its centre on circle 0's, and the rod's ends can coincide the same way.
                int roll = pick(0, 9);
                if (roll == 0) moveto(circles[k], circles[0].getpos());
                if (roll == 1) moveto(circles[11], circles[9].getpos());
                break;
            }
            case Kind::still:
                break;
        }
        return {x, y};
    }

    const char* name() const {
        static const char* names[] = {"wander", "edges", "outside", "centres", "still"};
        return names[static_cast<int>(kind)];
    }

private:
    enum class Kind { wander, edges, outside, centres, still };

    int pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); }
    static int clampto(int v, int lo, int hi) { return v < lo ? lo : v > hi ? hi : v; }

    void start() {
        kind = static_cast<Kind>(pick(0, 4));
        left = pick(20, 3000);
        if (kind == Kind::outside) {
            // Just past a border, as a pointer leaves the window, or far beyond it.
            static const int xs[] = {-50, -1, 800, 900, -1000, 2000};
            static const int ys[] = {-50, -1, 600, 700, -1000, 1600};
            tx = pick(0, 1) ? xs[pick(0, 5)] : pick(0, width - 1);
            ty = pick(0, 1) ? ys[pick(0, 5)] : pick(0, height - 1);
        }
        if (kind == Kind::still) edgepoint();
    }

    // A corner, or a point on a border row or column.
    void edgepoint() {
        int side = pick(0, 5);
        int ex = side == 0 ? 0 : side == 1 ? width - 1 : pick(0, width - 1);
        int ey = side == 2 ? 0 : side == 3 ? height - 1 : pick(0, height - 1);
        if (side >= 4) {
            ex = pick(0, 1) ? 0 : width - 1;
            ey = pick(0, 1) ? 0 : height - 1;
        }
        x = ex;
        y = ey;
    }

    std::mt19937 rng;
    Kind kind = Kind::wander;
    int left = 0;
    int x = width / 2, y = height / 2;
    int tx = 0, ty = 0;
};

bool finite(Vector v) {
    return std::isfinite(v.getx()) && std::isfinite(v.gety());
}
bool within(Vector v) {
    return std::fabs(v.getx()) <= sane && std::fabs(v.gety()) <= sane;
}

// Empty when every circle is where it may be after a frame; otherwise what is wrong.
std::string fault(const Circles& circles) {
    if (!finite(acceleration)) return "the pull is not finite";
    for (int k = 0; k < size; ++k) {
        const Circle& c = circles[k];
        std::string name = "circle " + std::to_string(k);
        if (!finite(c.getpos()) || !finite(c.getprevpos()) || !std::isfinite(c.getr()))
            return name + " is not finite";
        // prevpos is where the circle was drawn this frame, the values the kit got through toint.
        if (!within(c.getpos()) || !within(c.getprevpos())) return name + " ran away";
        if (k == 0) continue;  // circle 0 is on the pointer, wherever that is
        double r = c.getr(), x = c.getpos().getx(), y = c.getpos().gety();
        if (x < r || x > width - r || y < r || y > height - r)
            return name + " is outside the walls at (" + std::to_string(x) + ", " +
                   std::to_string(y) + ") with radius " + std::to_string(r);
    }
    return "";
}

using Soak = FreshProcess;

TEST_F(Soak, RandomPointerWalksKeepEveryCircleFiniteAndInsideTheWalls) {
    openwindow();
    Circles circles = startscene();
    Hand hand(20261215);
    std::string first;
    // The hand may move circles too before a frame, so it works on the scene as a whole.
    auto movehand = [&hand](Player& p) {
        SceneState scene = p.save();
        Pointer at = hand.move(scene.circles);
        p.restore(scene);
        kit::setpointer(at.x, at.y);
    };
    run(
        circles, nullptr, soakframes(),
        [&](int f, const Circles& after) {
            if (!first.empty()) return;
            std::string wrong = fault(after);
            if (!wrong.empty())
                first = "frame " + std::to_string(f) + " (" + hand.name() + "): " + wrong;
        },
        movehand);
    EXPECT_TRUE(first.empty()) << first;
}

}  // namespace
