#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/frame.h"
#include "app/run.h"
#include "app/scene.h"
#include "kit/graphics.h"
#include "kit/headless.h"
#include "physics/toint.h"

// What the browser page should show, worked out by the same scene on the headless kit with the
// page's own C library (its rand differs from the desktop's). The page test asks for:
//   radius0        circle 0's radius
//   frame N        the white pixels of the picture after N frames with the pointer never moved
//   frames A B     the same for every N from A to B, as an array of such arrays
//   frames A B X Y the same with the pointer on (X, Y) from the first frame on
//   held           the picture the page shows before the pointer first comes: the first
//                  frame's drawing up to its first read of the pointer
//   steer X Y      the white pixels of circle 0's outline at (X, Y) and the line to the centre
// Pixels are printed as a JSON array of indices y * 800 + x.

namespace {

void printwhite(const char* end = "\n") {
    const Picture& f = headless_picture();
    std::printf("[");
    const char* sep = "";
    for (int y = 0; y < f.height(); ++y)
        for (int x = 0; x < f.width(); ++x)
            if (f.at(x, y) != Picture::black) {
                std::printf("%s%d", sep, y * f.width() + x);
                sep = ",";
            }
    std::printf("]%s", end);
}

}  // namespace

int main(int argc, char** argv) {
    openwindow();
    if (argc == 2 && std::strcmp(argv[1], "radius0") == 0) {
        std::printf("%d\n", toint(startscene()[0].getr()));
        return 0;
    }
    if (argc == 3 && std::strcmp(argv[1], "frame") == 0) {
        Circles circles = startscene();
        run(circles, nullptr, std::atoi(argv[2]), nullptr);
        printwhite();
        return 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "held") == 0) {
        drawheld(startscene());
        printwhite();
        return 0;
    }
    if ((argc == 4 || argc == 6) && std::strcmp(argv[1], "frames") == 0) {
        Circles circles = startscene();
        int from = std::atoi(argv[2]), to = std::atoi(argv[3]);
        Pointer at{argc == 6 ? std::atoi(argv[4]) : 0, argc == 6 ? std::atoi(argv[5]) : 0};
        PointerScript pointer;
        if (argc == 6) pointer = [at](int) { return at; };
        // The picture before any frame is the black one initwindow opened.
        std::printf("[");
        if (from == 0) printwhite(to > 0 ? "," : "");
        run(circles, pointer, to, [&](int f, const Circles&) {
            if (f + 1 >= from) printwhite(f + 1 < to ? "," : "");
        });
        std::printf("]\n");
        return 0;
    }
    if (argc == 4 && std::strcmp(argv[1], "steer") == 0) {
        int x = std::atoi(argv[2]), y = std::atoi(argv[3]);
        circle(x, y, toint(startscene()[0].getr()));
        line(x, y, width / 2, height / 2);
        printwhite();
        return 0;
    }
    std::fprintf(stderr, "usage: probe radius0 | frame N | frames A B [X Y] | held | steer X Y\n");
    return 2;
}
