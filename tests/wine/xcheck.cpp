// Looks at the toy's window under Wine from the X side, as a user and a window manager would:
// finds the window by title, moves the pointer into its drawing area, waits until the screen
// shows circle 0 on the pointer and the line from it to the centre, saves that screenshot, and
// asks the window to close.
//
//   wine_xcheck TITLE X Y WIDTH HEIGHT PX PY RADIUS SHOT.ppm
//
// X, Y, WIDTH, HEIGHT: the drawing area on the screen; PX, PY: where the pointer goes, in
// drawing-area pixels; RADIUS: circle 0's radius. Exits 0 once the close request is sent.

#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "kit/picture.h"
#include "tests/x11_desktop.h"

namespace {

constexpr auto patience = std::chrono::seconds(120);

struct Area {
    int x, y, width, height;
};

// How many white pixels of expected are not white on screen.
int missing(const Picture& expected, const std::vector<std::uint32_t>& shot) {
    int n = 0;
    for (int y = 0; y < expected.height(); ++y)
        for (int x = 0; x < expected.width(); ++x)
            if (expected.at(x, y) == Picture::white &&
                shot[static_cast<std::size_t>(y) * expected.width() + x] != Picture::white)
                ++n;
    return n;
}

int count(const Picture& f) {
    int n = 0;
    for (int y = 0; y < f.height(); ++y)
        for (int x = 0; x < f.width(); ++x) n += f.at(x, y) == Picture::white;
    return n;
}

// Pixels that are neither the black background nor the white pen: a frame or another window.
int foreign(const std::vector<std::uint32_t>& shot) {
    int n = 0;
    for (std::uint32_t p : shot) n += p != Picture::black && p != Picture::white;
    return n;
}

void saveppm(const char* path, const std::vector<std::uint32_t>& shot, const Area& a) {
    FILE* f = std::fopen(path, "wb");
    if (!f) return;
    std::fprintf(f, "P6\n%d %d\n255\n", a.width, a.height);
    for (std::uint32_t p : shot) {
        unsigned char rgb[3] = {static_cast<unsigned char>(p >> 16),
                                static_cast<unsigned char>(p >> 8), static_cast<unsigned char>(p)};
        std::fwrite(rgb, 1, 3, f);
    }
    std::fclose(f);
}

int fail(const char* what) {
    std::fprintf(stderr, "FAIL: %s\n", what);
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 10) {
        std::fprintf(stderr, "usage: wine_xcheck TITLE X Y WIDTH HEIGHT PX PY RADIUS SHOT.ppm\n");
        return 2;
    }
    const std::string title = argv[1];
    const Area area{std::atoi(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]), std::atoi(argv[5])};
    const int px = std::atoi(argv[6]);
    const int py = std::atoi(argv[7]);
    const int radius = std::atoi(argv[8]);
    const char* shotpath = argv[9];

    const char* display = std::getenv("DISPLAY");
    Desktop desktop(display ? display : "");
    if (!desktop.ok()) return fail("cannot open the X display");
    const auto deadline = std::chrono::steady_clock::now() + patience;

    Window w = desktop.waitfor(title, deadline);
    if (!w) return fail("no X window with the title");
    // The X window must hold the whole drawing area (Wine may or may not put the frame in it).
    Desktop::Geometry g = desktop.geometry(w);
    std::printf("X window %dx%d at %d,%d; drawing area %dx%d at %d,%d\n", g.width, g.height, g.x,
                g.y, area.width, area.height, area.x, area.y);
    if (area.x < g.x || area.y < g.y || area.x + area.width > g.x + g.width ||
        area.y + area.height > g.y + g.height)
        return fail("the X window does not cover the drawing area");

    // Two moves, so that the window sees motion even if the pointer started on the target.
    auto movepointer = [&] {
        desktop.movepointer(area.x + px + 7, area.y + py + 5);
        usleep(50000);
        desktop.movepointer(area.x + px, area.y + py);
    };
    movepointer();

    Picture centreline(area.width, area.height);
    centreline.line(px, py, area.width / 2, area.height / 2);
    Picture outline(area.width, area.height);
    outline.circle(px, py, radius);

    // Other circles pass over the pointer now and then and push circle 0 aside: wait for a
    // picture where it sits on the pointer.
    std::vector<std::uint32_t> shot;
    int lost = -1, linelost = -1, strange = -1, polls = 0;
    for (;;) {
        shot = desktop.screenshot(desktop.root(), area.x, area.y, area.width, area.height);
        if (!shot.empty()) {
            lost = missing(outline, shot);
            linelost = missing(centreline, shot);
            strange = foreign(shot);
            if (lost == 0 && linelost == 0 && strange == 0) break;
        }
        if (std::chrono::steady_clock::now() > deadline) break;
        usleep(200000);
        // A window that was not taking input yet when the pointer came gets another move.
        if (++polls % 10 == 0) movepointer();
    }
    if (!shot.empty()) saveppm(shotpath, shot, area);
    std::printf("circle 0 (radius %d at %d,%d): %d of %d outline pixels not white\n", radius, px,
                py, lost, count(outline));
    std::printf("line to the centre: %d of %d pixels not white\n", linelost, count(centreline));
    std::printf("pixels neither black nor white: %d\n", strange);
    if (shot.empty()) return fail("could not read the screen");
    if (strange != 0) return fail("the drawing area holds colours other than black and white");
    if (lost != 0) return fail("circle 0's outline is not on the pointer");
    if (linelost != 0) return fail("the line from the pointer to the centre is not there");

    if (!desktop.close(w)) return fail("the window does not take WM_DELETE_WINDOW");
    std::printf("close request sent\n");
    return 0;
}
