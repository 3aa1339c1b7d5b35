#include "bench/handsessions.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

// A small generator of our own, so a session is the same with every C++ library.
class Random {
public:
    explicit Random(std::uint64_t seed) : state(seed * 2685821657736338717ull + 1) {}
    // Uniform in [0, 1).
    double uniform() {
        state ^= state >> 12;
        state ^= state << 25;
        state ^= state >> 27;
        return static_cast<double>((state * 2685821657736338717ull) >> 11) * 0x1.0p-53;
    }
    double between(double a, double b) { return a + (b - a) * uniform(); }

private:
    std::uint64_t state;
};

// Where the hand is at a time, in the window's pixels, continuous.
struct Spot {
    double x, y;
};

// A stroke from one place to another in the smooth time course of a reaching hand, bowed a
// little to one side.
struct Stroke {
    double start, length;  // ms
    Spot from, to;
    double bow;
    Spot at(double t) const {
        double s = std::clamp((t - start) / length, 0.0, 1.0);
        double shape = s * s * s * (10.0 - 15.0 * s + 6.0 * s * s);
        double side = bow * std::sin(M_PI * shape);
        double dx = to.x - from.x, dy = to.y - from.y;
        double norm = std::max(1.0, std::hypot(dx, dy));
        return {from.x + dx * shape - dy / norm * side, from.y + dy * shape + dx / norm * side};
    }
};

int pixel(double v, int extent) {
    // Clamped before the conversion, so no value out of int's range is ever converted.
    return static_cast<int>(std::floor(std::clamp(v, 0.0, extent - 1.0) + 0.5));
}

// An event: from `time` on, the pointer reads x, y.
struct Event {
    double time;
    int x, y;
};

Spot somewhere(Random& r) {
    return {r.between(60, 740), r.between(60, 540)};
}

std::vector<Event> mouseevents(double until, Random& r) {
    std::vector<Event> events;
    Spot here{r.between(200, 600), r.between(150, 450)};
    double t = 0;
    int lastx = -1, lasty = -1;
    // Tremor: two slight wobbles near 9 Hz with phases of their own.
    double phase1 = r.between(0, 6.28), phase2 = r.between(0, 6.28);
    while (t < until) {
        Spot to = somewhere(r);
        double distance = std::hypot(to.x - here.x, to.y - here.y);
        Stroke s{t, 250 + 2.5 * distance, here, to, r.between(-0.12, 0.12) * distance};
        // A mouse reports every 8 ms while it moves.
        for (double e = std::ceil(t / 8) * 8; e < s.start + s.length && e < until; e += 8) {
            Spot p = s.at(e);
            double wobble = 1.1 * std::sin(2 * M_PI * 9.1 * e / 1000 + phase1);
            double wobble2 = 1.0 * std::sin(2 * M_PI * 8.3 * e / 1000 + phase2);
            int x = pixel(p.x + wobble + r.between(-0.6, 0.6), pointerfilewidth);
            int y = pixel(p.y + wobble2 + r.between(-0.6, 0.6), pointerfileheight);
            if (x != lastx || y != lasty) events.push_back({e, x, y});
            lastx = x;
            lasty = y;
        }
        here = to;
        t = s.start + s.length;
        // Steady play: a pause now and then, and a short hold at most strokes' end.
        t += r.uniform() < 0.1 ? r.between(150, 600) : r.between(0, 40);
    }
    return events;
}

std::vector<Event> fingerevents(double until, Random& r) {
    std::vector<Event> events;
    // A phone's page: about 390 pixels of screen across for the window's 800.
    const double scale = 800.0 / 390.0;
    auto coarse = [&](double v, int extent) {
        return pixel(std::floor(v / scale + 0.5) * scale, extent);
    };
    double t = r.between(100, 400);
    int lastx = -1, lasty = -1;
    while (t < until) {
        // The finger comes down somewhere, swipes or drags, and lifts.
        Spot down = somewhere(r);
        int strokes = 1 + static_cast<int>(r.uniform() * 3);
        for (int k = 0; k < strokes && t < until; ++k) {
            Spot to = somewhere(r);
            double distance = std::hypot(to.x - down.x, to.y - down.y);
            Stroke s{t, 150 + 1.2 * distance, down, to, r.between(-0.2, 0.2) * distance};
            for (double e = t; e < s.start + s.length && e < until; e += 1000.0 / 60) {
                Spot p = s.at(e);
                int x = coarse(p.x, pointerfilewidth), y = coarse(p.y, pointerfileheight);
                if (x != lastx || y != lasty) events.push_back({e, x, y});
                lastx = x;
                lasty = y;
            }
            down = to;
            t = s.start + s.length + r.between(0, 200);
        }
        // Lifted: the pointer stays where the finger left.
        t += r.between(200, 1200);
    }
    return events;
}

std::vector<Event> restingevents(Random& r) {
    return {{r.between(200, 600), 412, 288}};
}

}  // namespace

const char* handname(Hand hand) {
    switch (hand) {
        case Hand::mouse:
            return "hand on a mouse";
        case Hand::finger:
            return "finger on a phone";
        case Hand::resting:
            return "pointer resting";
    }
    return "";
}

std::string handsession(Hand hand, int frames) {
    Random r(static_cast<std::uint64_t>(hand) * 1000003 + static_cast<std::uint64_t>(frames));
    double until = frames * 10.0;
    std::vector<Event> events = hand == Hand::mouse    ? mouseevents(until, r)
                                : hand == Hand::finger ? fingerevents(until, r)
                                                       : restingevents(r);
    // A restart about every 15 s of play, at a frame of its own.
    std::vector<int> restarts;
    if (hand != Hand::resting)
        for (double f = r.between(300, 700); f < frames - 1; f += r.between(800, 2200))
            restarts.push_back(static_cast<int>(f));
    // Each frame reads the pointer 3 ms in, then again a tenth of a millisecond later.
    std::string text = sceneline(Library::glibc);
    PointerFileText writer;
    std::size_t next = 0, restart = 0;
    FrameReads last;
    auto readat = [&](double time, std::size_t& e, int& x, int& y) {
        while (e < events.size() && events[e].time <= time) {
            x = events[e].x;
            y = events[e].y;
            ++e;
        }
    };
    int x = 0, y = 0;
    for (int f = 0; f < frames; ++f) {
        FrameReads reads{f};
        readat(f * 10.0 + 3.0, next, x, y);
        reads.x = x;
        reads.y = y;
        readat(f * 10.0 + 3.1, next, x, y);
        reads.x2 = x;
        reads.y2 = y;
        reads.restart = restart < restarts.size() && restarts[restart] == f;
        if (reads.restart) ++restart;
        // Only changes are written, as the toy's record queues them.
        if (reads.restart || f == 0 || reads.x != last.x || reads.y != last.y ||
            reads.x2 != last.x2 || reads.y2 != last.y2)
            writer.add(reads, text);
        last = reads;
    }
    writer.reach(frames, text);
    return text;
}

PointerPath handpath(Hand hand, int frames) {
    std::string text = handsession(hand, frames), error;
    PointerFileReader reader;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        reader.add(std::string_view(text).substr(start, end - start), error);
        start = end + 1;
    }
    return reader.path();
}
