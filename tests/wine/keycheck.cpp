// Plays the toy's window under Wine from the X side with the keys, as a player would:
//
//   wine_keycheck play TITLE X Y WIDTH HEIGHT SHOT.ppm
//       finds the window by title, moves the pointer, starts the scene over twice, pauses, moves
//       the pointer while paused, steps three frames with moves between, saves the screenshot
//       of the paused picture, checks that it stays, and asks the window to close.
//   wine_keycheck time TITLE X Y WIDTH HEIGHT SHOT.ppm
//       the same with time in the player's hands: plays, slows to a quarter of the pace, pauses,
//       steps back 30 frames (the picture changes and stays), goes on under a moving pointer,
//       speeds up to twice the pace, pauses, saves the screenshot and asks the window to close.
//   wine_keycheck same SHOT.ppm PICTURE.png
//       whether the screenshot and the recorder's PNG agree pixel for pixel.
//   wine_keycheck holds TITLE PICTURE.png
//       waits until the window with the title shows the PNG (a replay's last frame), checks that
//       it holds it while the pointer moves over it, and asks the window to close.
//   wine_keycheck fill TITLE X Y WIDTH HEIGHT RADIUS SHOT.ppm
//       on a screen of 1920x1080: F11 fills the screen with the picture 1440x1080 from column
//       240, circle 0 (of this radius) unbroken on the pointer and a grey wall each side, which
//       it saves as the screenshot; Esc then gives back the window, circle 0 and its line to the
//       centre on the pointer there (the screenshot of the window, when they never come).
//   wine_keycheck type TITLE KEY
//       types the key of this X key name (Escape, space) in the window with the title.
//
// X, Y, WIDTH, HEIGHT: the drawing area on the screen. Prints one line a check passed; the first
// failure names its check and ends with status 1.

#include <X11/keysym.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/pngpixels.h"
#include "tests/viewchecks.h"
#include "tests/x11_desktop.h"

namespace {

constexpr auto patience = std::chrono::seconds(120);

struct Area {
    int x, y, width, height;
};

int fail(const std::string& what) {
    std::fprintf(stderr, "FAIL: %s\n", what.c_str());
    return 1;
}

bool saveppm(const char* path, const std::vector<std::uint32_t>& shot, int width, int height) {
    FILE* f = std::fopen(path, "wb");
    if (!f) return false;
    std::fprintf(f, "P6\n%d %d\n255\n", width, height);
    for (std::uint32_t p : shot) {
        unsigned char rgb[3] = {static_cast<unsigned char>(p >> 16),
                                static_cast<unsigned char>(p >> 8), static_cast<unsigned char>(p)};
        std::fwrite(rgb, 1, 3, f);
    }
    return std::fclose(f) == 0;
}

// The bytes of a picture file after its header, as R, G, B; empty when unreadable.
std::vector<unsigned char> readppm(const char* path, int& width, int& height) {
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    int top = 0;
    if (!(in >> magic >> width >> height >> top) || magic != "P6" || top != 255) return {};
    in.get();
    std::vector<unsigned char> rgb((std::istreambuf_iterator<char>(in)),
                                   std::istreambuf_iterator<char>());
    if (rgb.size() != static_cast<std::size_t>(width) * height * 3) return {};
    return rgb;
}

int holds(const std::string& title, const char* pngpath) {
    int width = 0, height = 0;
    std::vector<std::uint32_t> want = readpng(pngpath, &width, &height);
    if (want.empty()) return fail("cannot read the recorder's PNG");
    const char* display = std::getenv("DISPLAY");
    Desktop desktop(display ? display : "");
    if (!desktop.ok()) return fail("cannot open the X display");
    const auto deadline = std::chrono::steady_clock::now() + patience;
    Window w = desktop.waitfor(title, deadline);
    if (!w) return fail("no X window with the title");
    Desktop::Geometry g = desktop.geometry(w);
    int round = 0;
    while (desktop.screenshot(w, width, height) != want) {
        if (std::chrono::steady_clock::now() > deadline)
            return fail("the replay never showed the recorder's last frame");
        // The live pointer sweeps over the replay, which must not follow it.
        desktop.movepointer(g.x + (round * 97) % width, g.y + (round * 61) % height);
        ++round;
        usleep(50000);
    }
    std::printf("ok: the replay shows the recorder's last frame\n");
    for (int k = 0; k < 20; ++k) {
        desktop.movepointer(g.x + 40 * k, g.y + 25 * k);
        usleep(50000);
    }
    if (desktop.screenshot(w, width, height) != want)
        return fail("the replay did not hold its last frame");
    std::printf("ok: the replay holds its last frame\n");
    if (!desktop.close(w)) return fail("the window does not take WM_DELETE_WINDOW");
    std::printf("close request sent\n");
    return 0;
}

int same(const char* shotpath, const char* pngpath) {
    int sw = 0, sh = 0, pw = 0, ph = 0;
    std::vector<unsigned char> shot = readppm(shotpath, sw, sh);
    std::vector<std::uint8_t> png = readpngrgb(pngpath, &pw, &ph);
    if (shot.empty()) return fail("cannot read the screenshot");
    if (png.empty()) return fail("cannot read the recorder's PNG");
    if (sw != pw || sh != ph) return fail("the screenshot and the PNG differ in size");
    long differ = 0;
    std::size_t first = 0;
    for (std::size_t i = 0; i < shot.size(); i += 3)
        if (std::memcmp(&shot[i], &png[i], 3) != 0 && !differ++) first = i / 3;
    if (differ)
        return fail(std::to_string(differ) + " pixels differ from the recorder's, the first at (" +
                    std::to_string(first % sw) + ", " + std::to_string(first / sw) + ")");
    std::printf("ok: the screenshot is the recorder's last frame pixel for pixel\n");
    return 0;
}

int play(const std::string& title, const Area& area, const char* shotpath, bool time) {
    const char* display = std::getenv("DISPLAY");
    Desktop desktop(display ? display : "");
    if (!desktop.ok()) return fail("cannot open the X display");
    const auto deadline = std::chrono::steady_clock::now() + patience;
    Window w = desktop.waitfor(title, deadline);
    if (!w) return fail("no X window with the title");
    auto to = [&](int x, int y, int ms = 8) {
        desktop.movepointer(area.x + x, area.y + y);
        usleep(static_cast<useconds_t>(ms) * 1000);
    };
    auto sweep = [&](int y) {
        for (int x = 0; x < area.width; x += 41) to(x, y);
    };
    auto screen = [&] {
        return desktop.screenshot(desktop.root(), area.x, area.y, area.width, area.height);
    };
    // Wine takes a moment before its window takes input.
    sleep(1);
    sweep(100);
    if (time) {
        desktop.typekeys(w, {XK_minus, XK_minus});
        sweep(330);
        desktop.typekey(w, XK_space);
        sleep(1);
        std::vector<std::uint32_t> paused = screen();
        for (int ten = 0; ten < 3; ++ten) {
            desktop.typekeys(w, std::vector<KeySym>(10, XK_Left));
            usleep(300000);
        }
        sleep(1);
        std::vector<std::uint32_t> back = screen();
        if (back == paused) return fail("stepping back 30 frames changed nothing");
        to(600, 150, 500);
        if (screen() != back) return fail("frames ran while paused after stepping back");
        std::printf("ok: stepping back shows an earlier frame and holds it\n");
        desktop.typekey(w, XK_space);
        sweep(450);
        desktop.typekeys(w, {XK_equal, XK_equal, XK_equal});
        sweep(120);
        to(300, 200, 300);
        desktop.typekey(w, XK_space);
    } else {
        desktop.typekey(w, XK_r);
        sweep(300);
        to(200, 200, 400);
        desktop.typekey(w, XK_r);
        sweep(450);
        to(600, 500, 300);
        desktop.typekey(w, XK_space);
        for (int y = 500; y > 100; y -= 37) to(650 - y / 2, y);
        for (int step = 0; step < 3; ++step) {
            to(100 + 250 * step, 150 + 120 * step, 300);
            desktop.typekey(w, XK_Right);
            to(150 + 250 * step, 100 + 120 * step, 300);
        }
    }
    sleep(1);
    std::vector<std::uint32_t> shot = screen();
    if (shot.empty()) return fail("could not read the screen");
    if (!saveppm(shotpath, shot, area.width, area.height))
        return fail("cannot write the screenshot");
    to(400, 300, 1000);
    if (screen() != shot) return fail("frames ran while paused");
    std::printf("ok: the paused picture stays\n");
    if (!desktop.close(w)) return fail("the window does not take WM_DELETE_WINDOW");
    std::printf("close request sent\n");
    return 0;
}

// Waits until the screen's part x, y, across x down passes the check; its last screenshot.
template <typename Check>
bool waitscreen(Desktop& desktop, int x, int y, int across, int down, Check check,
                std::vector<std::uint32_t>& shot) {
    const auto deadline = std::chrono::steady_clock::now() + patience;
    for (;;) {
        shot = desktop.screenshot(desktop.root(), x, y, across, down);
        if (!shot.empty() && check(shot)) return true;
        if (std::chrono::steady_clock::now() > deadline) return false;
        usleep(100000);
    }
}

int fill(const std::string& title, const Area& area, int radius, const char* shotpath) {
    constexpr int across = 1920, down = 1080;
    // Picture pixel (300, 200) has its centre at 240 + 300.5 * 1.8 = 780.9, 200.5 * 1.8 = 360.9.
    const Place full{240, 0, 1440, 1080, 1.8};
    const char* display = std::getenv("DISPLAY");
    Desktop desktop(display ? display : "");
    if (!desktop.ok()) return fail("cannot open the X display");
    Window w = desktop.waitfor(title, std::chrono::steady_clock::now() + patience);
    if (!w) return fail("no X window with the title");
    sleep(1);
    desktop.movepointer(area.x + 100, area.y + 100);
    desktop.typekey(w, XK_F11);
    desktop.movepointer(779, 360);
    usleep(100000);
    desktop.movepointer(780, 360);
    std::vector<std::uint32_t> shot;
    bool filled = waitscreen(
        desktop, 0, 0, across, down,
        [&](const std::vector<std::uint32_t>& s) {
            return ringgaps(s, across, full, 300, 200, radius) == 0 &&
                   margins(s, across, down, full) == "walls";
        },
        shot);
    if (!saveppm(shotpath, shot, across, down)) return fail("cannot write the screenshot");
    if (!filled)
        return fail("F11: circle 0 has " +
                    std::to_string(ringgaps(shot, across, full, 300, 200, radius)) +
                    " gaps in its outline; the margins: " + margins(shot, across, down, full));
    std::printf("ok: F11 fills the screen, circle 0 unbroken, the walls beside the picture\n");

    Window now = desktop.find(title);
    desktop.typekey(now ? now : w, XK_Escape);
    desktop.movepointer(area.x + 300, area.y + 200);
    // Circle 0 on the pointer and the line from it to the centre, at the window's own size.
    Picture want(area.width, area.height);
    want.circle(300, 200, radius);
    want.line(300, 200, area.width / 2, area.height / 2);
    if (!waitscreen(
            desktop, area.x, area.y, area.width, area.height,
            [&](const std::vector<std::uint32_t>& s) {
                for (int y = 0; y < area.height; ++y)
                    for (int x = 0; x < area.width; ++x)
                        if (want.at(x, y) == Picture::white &&
                            s[static_cast<std::size_t>(y) * area.width + x] != Picture::white)
                            return false;
                return true;
            },
            shot)) {
        saveppm(shotpath, shot, area.width, area.height);
        return fail("Esc: circle 0 is not on the pointer in the window");
    }
    std::printf("ok: Esc gives the window back\n");
    return 0;
}

int type(const std::string& title, const char* key) {
    KeySym sym = XStringToKeysym(key);
    if (sym == NoSymbol) return fail(std::string("no key named ") + key);
    const char* display = std::getenv("DISPLAY");
    Desktop desktop(display ? display : "");
    if (!desktop.ok()) return fail("cannot open the X display");
    Window w = desktop.waitfor(title, std::chrono::steady_clock::now() + patience);
    if (!w) return fail("no X window with the title");
    desktop.typekey(w, sym);
    std::printf("typed %s\n", key);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::string(argv[1]) == "same") return same(argv[2], argv[3]);
    if (argc == 4 && std::string(argv[1]) == "holds") return holds(argv[2], argv[3]);
    if (argc == 4 && std::string(argv[1]) == "type") return type(argv[2], argv[3]);
    if (argc == 9 && std::string(argv[1]) == "fill")
        return fill(
            argv[2],
            Area{std::atoi(argv[3]), std::atoi(argv[4]), std::atoi(argv[5]), std::atoi(argv[6])},
            std::atoi(argv[7]), argv[8]);
    if (argc == 8 && (std::string(argv[1]) == "play" || std::string(argv[1]) == "time"))
        return play(
            argv[2],
            Area{std::atoi(argv[3]), std::atoi(argv[4]), std::atoi(argv[5]), std::atoi(argv[6])},
            argv[7], std::string(argv[1]) == "time");
    std::fprintf(stderr,
                 "usage: wine_keycheck play|time TITLE X Y WIDTH HEIGHT SHOT.ppm\n"
                 "       wine_keycheck same SHOT.ppm PICTURE.png\n"
                 "       wine_keycheck holds TITLE PICTURE.png\n"
                 "       wine_keycheck fill TITLE X Y WIDTH HEIGHT RADIUS SHOT.ppm\n"
                 "       wine_keycheck type TITLE KEY\n");
    return 2;
}
