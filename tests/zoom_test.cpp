// The toy shown larger, under a private Xvfb with a screen of 1920x1280: --zoom 2 opens a drawing
// area of 1600x1200 whose picture is the recorder's picture of the same session, each pixel a
// square of 2x2; F11 fills the screen with the picture as large as its shape allows, centred,
// its strokes drawn again unbroken at that size and a grey wall beside it, and F11 again gives
// the window back as it was, with or without a window manager. On a screen of 1920x1080 a zoom
// that does not fit gives way, with one line to say so, and Esc leaves full screen first.

// gtest first: Xlib defines None, a name gtest uses.
#include <gtest/gtest.h>
// After gtest.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <png.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/scene.h"
#include "kit/picture.h"
#include "physics/toint.h"
#include "tests/child.h"
#include "tests/pngpixels.h"
#include "tests/poll.h"
#include "tests/tempdir.h"
#include "tests/viewchecks.h"
#include "tests/x11_desktop.h"
#include "tests/x11_server.h"

using namespace std::chrono_literals;

namespace {

const std::string bgi = windowtitle;
constexpr auto patience = std::chrono::seconds(60);
constexpr int screenwidth = 1920, screenheight = 1280;

// Each pixel of a width-wide picture as a square of scale x scale, with no smoothing.
std::vector<std::uint32_t> scaled(const std::vector<std::uint32_t>& pixels, int width, int scale) {
    int height = static_cast<int>(pixels.size()) / width;
    std::vector<std::uint32_t> out(pixels.size() * scale * scale);
    for (int y = 0; y < height * scale; ++y)
        for (int x = 0; x < width * scale; ++x)
            out[static_cast<std::size_t>(y) * width * scale + x] =
                pixels[static_cast<std::size_t>(y / scale) * width + x / scale];
    return out;
}

// Circle 0's radius in the toy's scene; srand(1) is the unseeded generator.
int radius0() {
    std::srand(1);
    Circles circles = makecircles();
    place(circles);
    return toint(circles[0].getr());
}

// A key pressed and let go on the keyboard, through XTest, on a connection of its own.
void press(const std::string& display, KeySym key) {
    Display* d = XOpenDisplay(display.c_str());
    ASSERT_NE(d, nullptr);
    KeyCode code = XKeysymToKeycode(d, key);
    XTestFakeKeyEvent(d, code, True, CurrentTime);
    XTestFakeKeyEvent(d, code, False, CurrentTime);
    XSync(d, False);
    XCloseDisplay(d);
}

// The picture shown at a scale that is no whole number: every white pixel of it has a white
// pixel on the screen where it belongs, and every white pixel of the place stands for a white
// pixel of the picture within a pixel of it. "same", or how many stray each way.
std::string showsnear(const std::vector<std::uint32_t>& shot, int shotwidth,
                      const std::vector<std::uint32_t>& picture, const Place& p) {
    long missing = 0, stray = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (picture[static_cast<std::size_t>(y) * width + x] == Picture::white &&
                !whitenear(shot, shotwidth, p, x, y))
                ++missing;
    for (int y = p.top; y < p.top + p.down; ++y)
        for (int x = p.left; x < p.left + p.across; ++x) {
            if (shot[static_cast<std::size_t>(y) * shotwidth + x] != Picture::white) continue;
            int px = static_cast<int>((x - p.left + 0.5) / p.scale);
            int py = static_cast<int>((y - p.top + 0.5) / p.scale);
            bool found = false;
            for (int dy = -1; dy <= 1 && !found; ++dy)
                for (int dx = -1; dx <= 1 && !found; ++dx) {
                    int qx = px + dx, qy = py + dy;
                    found = qx >= 0 && qy >= 0 && qx < width && qy < height &&
                            picture[static_cast<std::size_t>(qy) * width + qx] == Picture::white;
                }
            stray += !found;
        }
    if (missing == 0 && stray == 0) return "same";
    return std::to_string(missing) + " picture pixels not shown, " + std::to_string(stray) +
           " shown pixels of no picture pixel";
}

class ZoomTest : public testing::Test {
protected:
    explicit ZoomTest(int across = screenwidth, int down = screenheight)
        : server{24,
                 {"-screen", "0", std::to_string(across) + "x" + std::to_string(down) + "x24"}} {}

    void SetUp() override {
        ASSERT_TRUE(server.ok()) << "Xvfb did not start";
        screen = std::make_unique<Desktop>(server.display());
        ASSERT_TRUE(screen->ok()) << "cannot connect to " << server.display();
    }

    // Openbox on the display, ready to frame windows.
    void windowmanager() {
        wm = std::make_unique<Child>("openbox", std::vector<std::string>{"--sm-disable"},
                                     server.environment());
        ASSERT_TRUE(eventually([&] { return screen->framesnewwindows(); }, patience))
            << "openbox frames no window: " << wm->err();
    }

    // The toy with these arguments, started in the scratch folder, and its window; with sdl, on
    // the SDL back end, as SDL_VIDEODRIVER=x11 asks.
    Child* toy(const std::vector<std::string>& args, bool sdl = false) {
        Launch how;
        how.env = server.environment();
        if (sdl) how.env.push_back("SDL_VIDEODRIVER=x11");
        how.dir = scratch.path;
        toys.push_back(std::make_unique<Child>(TOY, args, how));
        eventually([&] { return (w = screen->find(bgi)) != 0; }, patience);
        return toys.back().get();
    }

    // The drawing area once the window has it at this size, or as it stands after a while.
    Desktop::Geometry settle(int across, int down) {
        Desktop::Geometry g{};
        eventually(
            [&] {
                g = screen->geometry(w);
                return g.width == across && g.height == down;
            },
            10s);
        return g;
    }

    // The drawing area once the window is back at the size and place of `was`, or as it stands
    // after a while: leaving full screen, the window takes its size a moment before a window
    // manager puts its frame back.
    Desktop::Geometry returnto(const Desktop::Geometry& was) {
        Desktop::Geometry g{};
        eventually(
            [&] {
                g = screen->geometry(w);
                return g.width == was.width && g.height == was.height && g.x == was.x &&
                       g.y == was.y;
            },
            10s);
        return g;
    }

    // Waits until circle 0 is drawn on the pointer at picture pixel (x, y) and the line from it
    // runs to the centre: every white pixel of them white on screen, as a square of scale x scale
    // from (left, top) of the drawing area. How many stay missing.
    long waitforcircle0(int x, int y, int scale, int left, int top, int across, int down) {
        Picture want(width, height);
        want.circle(x, y, radius0());
        want.line(x, y, width / 2, height / 2);
        long missing = 0;
        eventually(
            [&] {
                auto got = screen->screenshot(w, across, down);
                if (got.empty()) return false;
                missing = 0;
                for (int py = 0; py < height; ++py)
                    for (int px = 0; px < width; ++px)
                        if (want.at(px, py) == Picture::white)
                            for (int k = 0; k < scale * scale; ++k) {
                                int sx = left + px * scale + k % scale;
                                int sy = top + py * scale + k / scale;
                                if (got[static_cast<std::size_t>(sy) * across + sx] !=
                                    Picture::white)
                                    ++missing;
                            }
                return missing == 0;
            },
            patience);
        return missing;
    }

    // The recorder's picture at the end of this pointer file of the scratch folder; empty when
    // it could not be made.
    std::vector<std::uint32_t> recorded(const std::string& file) {
        Child r(RECORDER, {"--pointer", file, "--png", "r.png"}, Launch().in(scratch.path));
        auto done = r.wait(patience);
        EXPECT_TRUE(done.has_value() && shellstatus(*done) == 0) << r.err();
        return readpng(scratch / "r.png");
    }

    // Closes the window as the close button does; the toy ends with status 0.
    void closes(Child* t) {
        ASSERT_TRUE(screen->close(w));
        auto status = t->wait(patience);
        ASSERT_TRUE(status.has_value()) << "still running after the close request";
        EXPECT_EQ(describe(*status), "exit status 0") << t->err();
    }

    XServer server;
    std::unique_ptr<Desktop> screen;
    std::unique_ptr<Child> wm;
    std::vector<std::unique_ptr<Child>> toys;
    TempDir scratch;
    Window w = 0;
};

struct Backend {
    const char* name;
    bool sdl;
};

void PrintTo(const Backend& b, std::ostream* os) {
    *os << b.name;
}

class Zoomed : public ZoomTest, public testing::WithParamInterface<Backend> {};

// The same recorded session, replayed by the recorder at 800x600 and scaled by 2 without
// smoothing, is the window's picture pixel for pixel.
TEST_P(Zoomed, ZoomTwoShowsTheRecordersPictureScaledByTwo) {
    Child* t = toy({"--zoom", "2", "--record", "s.txt"}, GetParam().sdl);
    ASSERT_NE(w, 0u) << "no window; " << t->err();
    Desktop::Geometry g = settle(2 * width, 2 * height);
    EXPECT_EQ(g.width, 2 * width);
    EXPECT_EQ(g.height, 2 * height);
    EXPECT_EQ(g.x, 0);
    EXPECT_EQ(g.y, 0);
    // Sweeps over the area, in screen pixels, then the pointer held near the bottom right.
    for (int sweep = 0; sweep < 3; ++sweep)
        for (int x = 0; x < 2 * width; x += 61) {
            screen->movepointer(sweep % 2 ? 2 * width - 1 - x : x, 200 + 350 * sweep);
            std::this_thread::sleep_for(5ms);
        }
    screen->movepointer(2 * width - 61, 2 * height - 61);
    // The heap settles within seconds mostly; a picture the same over a second and a half is
    // taken as settled, else the last one before the close is compared.
    std::vector<std::uint32_t> shot;
    bool settled = eventually(
        [&] {
            shot = screen->screenshot(w, 2 * width, 2 * height);
            for (int gap : {130, 170, 230, 290, 370}) {
                std::this_thread::sleep_for(std::chrono::milliseconds(gap));
                if (shot.empty() || screen->screenshot(w, 2 * width, 2 * height) != shot)
                    return false;
            }
            return true;
        },
        30s);
    if (!settled) shot = screen->screenshot(w, 2 * width, 2 * height);
    ASSERT_FALSE(shot.empty()) << "no screenshot";
    ASSERT_TRUE(screen->close(w));
    auto status = t->wait(patience);
    ASSERT_TRUE(status.has_value()) << "still running after the close request";
    EXPECT_EQ(describe(*status), "exit status 0") << t->err();

    // The recorder's picture after `frames` frames of the session, or after all of them.
    auto replayed = [&](int frames) {
        std::vector<std::string> args{"--pointer", "s.txt", "--png", "r.png"};
        if (frames > 0) args.insert(args.end(), {"--frames", std::to_string(frames)});
        Child r(RECORDER, args, Launch().in(scratch.path));
        auto done = r.wait(patience);
        EXPECT_TRUE(done.has_value() && shellstatus(*done) == 0) << r.err();
        return readpng(scratch / "r.png");
    };
    std::vector<std::uint32_t> picture = replayed(0);
    ASSERT_EQ(picture.size(), static_cast<std::size_t>(width) * height);
    std::string same = comparepixels(shot, scaled(picture, width, 2), 2 * width);
    if (same == "same") return;
    // A heap that never came to rest rocks on for a few frames between the screenshot and the
    // close: the screenshot is then one of the last frames.
    ASSERT_FALSE(settled) << same;
    std::string text = slurp(scratch / "s.txt");
    std::size_t end = text.rfind('\n', text.size() - 2);
    int last = std::atoi(text.c_str() + (end == std::string::npos ? 0 : end + 1));
    bool found = false;
    for (int n = last; n > 0 && n > last - 100 && !found; --n)
        found = comparepixels(shot, scaled(replayed(n), width, 2), 2 * width) == "same";
    EXPECT_TRUE(found) << same << "; the heap never came to rest, and none of the last 100 "
                       << "frames is the screenshot";
}

// A session replayed with --zoom 2 plays at twice the size and ends on the recorder's picture of
// the file scaled by 2, which it holds while the live pointer moves over it.
TEST_P(Zoomed, ReplayAtTwoEndsOnTheRecordersPictureScaledByTwo) {
    // The scene falls, follows the pointer to two places, starts over and follows it on.
    scratch.write("s.txt",
                  "SCENE glibc\n0 100 100\n40 700 500\nRESTART 90\n100 300 200 310 210\n"
                  "150 50 580\n249 50 580\n");
    std::vector<std::uint32_t> last = recorded("s.txt");
    ASSERT_EQ(last.size(), static_cast<std::size_t>(width) * height);
    const std::vector<std::uint32_t> want = scaled(last, width, 2);
    Child* t = toy({"--replay", "s.txt", "--zoom", "2"}, GetParam().sdl);
    ASSERT_NE(w, 0u) << "no window; " << t->err();
    Desktop::Geometry g = settle(2 * width, 2 * height);
    ASSERT_EQ(g.width, 2 * width);
    ASSERT_EQ(g.height, 2 * height);
    std::vector<std::uint32_t> shot;
    EXPECT_TRUE(eventually(
        [&] {
            shot = screen->screenshot(w, 2 * width, 2 * height);
            return shot == want;
        },
        patience))
        << "the replay never showed the recorder's last picture at 2x: "
        << comparepixels(shot, want, 2 * width);
    for (int x = 0; x < 2 * width; x += 97) {
        screen->movepointer(x, 300 + x / 3);
        std::this_thread::sleep_for(10ms);
    }
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(comparepixels(screen->screenshot(w, 2 * width, 2 * height), want, 2 * width), "same")
        << "the replay did not hold its last frame";
    closes(t);
    EXPECT_EQ(t->err(), "");
}

// R, Space and the right arrow in a window of --zoom 2: the file records one restart, the paused
// picture stands still while the pointer moves, each step runs a frame, and the recorder's last
// picture of the file, scaled by 2, is the paused window's.
TEST_F(ZoomTest, KeysWorkInAZoomedWindow) {
    Child* t = toy({"--zoom", "2", "--record", "s.txt"});
    ASSERT_NE(w, 0u) << "no window; " << t->err();
    settle(2 * width, 2 * height);
    screen->movepointer(2 * 250, 2 * 420);
    ASSERT_EQ(waitforcircle0(250, 420, 2, 0, 0, 2 * width, 2 * height), 0);
    screen->typekey(w, XK_r);
    screen->movepointer(2 * 600, 2 * 150);
    ASSERT_EQ(waitforcircle0(600, 150, 2, 0, 0, 2 * width, 2 * height), 0);
    screen->typekey(w, XK_space);
    ASSERT_TRUE(screen->ping(w, patience));
    std::this_thread::sleep_for(300ms);
    std::vector<std::uint32_t> paused = screen->screenshot(w, 2 * width, 2 * height);
    ASSERT_FALSE(paused.empty()) << "no screenshot";
    screen->movepointer(2 * 100, 2 * 500);
    std::this_thread::sleep_for(500ms);
    EXPECT_EQ(comparepixels(screen->screenshot(w, 2 * width, 2 * height), paused, 2 * width),
              "same")
        << "frames ran while paused";
    // A step runs one frame: the picture changes. Circle 0 is drawn before the frame places it
    // on the pointer, so a second step shows it there; nothing runs after it.
    screen->typekey(w, XK_Right);
    EXPECT_TRUE(eventually([&] { return screen->screenshot(w, 2 * width, 2 * height) != paused; },
                           patience))
        << "the right arrow ran no frame";
    screen->typekey(w, XK_Right);
    EXPECT_EQ(waitforcircle0(100, 500, 2, 0, 0, 2 * width, 2 * height), 0);
    ASSERT_TRUE(screen->ping(w, patience));
    std::this_thread::sleep_for(300ms);
    std::vector<std::uint32_t> stepped = screen->screenshot(w, 2 * width, 2 * height);
    closes(t);
    std::string text = slurp(scratch / "s.txt");
    int restarts = 0;
    for (std::size_t at = text.find("\nRESTART "); at != std::string::npos;
         at = text.find("\nRESTART ", at + 1))
        ++restarts;
    EXPECT_EQ(restarts, 1) << text;
    std::vector<std::uint32_t> last = recorded("s.txt");
    ASSERT_EQ(last.size(), static_cast<std::size_t>(width) * height);
    EXPECT_EQ(comparepixels(stepped, scaled(last, width, 2), 2 * width), "same")
        << "the recorder's last frame is not the stepped picture";
}

INSTANTIATE_TEST_SUITE_P(Backends, Zoomed,
                         testing::Values(Backend{"x11", false}, Backend{"sdl", true}),
                         [](const testing::TestParamInfo<Backend>& i) { return i.param.name; });

struct Manager {
    const char* name;
    bool openbox;
    bool sdl;
};

void PrintTo(const Manager& m, std::ostream* os) {
    *os << m.name;
}

class FullScreen : public ZoomTest, public testing::WithParamInterface<Manager> {};

// The picture filling the 1920x1280 screen: 1280 pixels high and 1706 across, from column 107.
const Place filled{107, 0, 1706, 1280, 1280.0 / 600};

// Waits until the full screen shows circle 0 on the pointer at picture pixel (x, y) and the line
// from it to the centre, drawn again at the place's scale; how many of their pixels stay unshown.
long waitforcircle0near(Desktop& screen, Window w, int x, int y, const Place& p, int across,
                        int down) {
    Picture want(width, height);
    want.circle(x, y, radius0());
    want.line(x, y, width / 2, height / 2);
    long missing = 0;
    eventually(
        [&] {
            auto got = screen.screenshot(w, across, down);
            if (got.empty()) return false;
            missing = 0;
            for (int py = 0; py < height; ++py)
                for (int px = 0; px < width; ++px)
                    if (want.at(px, py) == Picture::white && !whitenear(got, across, p, px, py))
                        ++missing;
            return missing == 0;
        },
        patience);
    return missing;
}

// Waits for a shot of the full screen in which circle 0's outline about picture pixel (x, y) has
// no gap, and returns it, or the last shot taken. A circle passing by pushes circle 0 off the
// pointer for a frame or two, so one shot alone may show it elsewhere.
std::vector<std::uint32_t> unbrokenring(Desktop& screen, Window w, int x, int y, const Place& p,
                                        int across, int down) {
    std::vector<std::uint32_t> shot;
    eventually(
        [&] {
            shot = screen.screenshot(w, across, down);
            return !shot.empty() && ringgaps(shot, across, p, x, y, radius0()) == 0;
        },
        patience);
    return shot;
}

// A place of the pointer that comes with a new size of the window is read in the view of that
// size, though the toy hears of the size on its window thread's connection and of the place on
// the picture's. With the server held (XGrabServer), F11 leaves the window thread waiting for the
// server, since it asks whether a window manager runs; meanwhile the window takes the screen's
// size and the pointer moves over it, and only then does the server go on. Circle 0 must come to
// the pointer, in picture pixels of the screen-sized view.
TEST_F(ZoomTest, APlaceThatComesWithANewSizeIsReadInIt) {
    Child* t = toy({});
    ASSERT_NE(w, 0u) << "no window; " << t->err();
    Desktop::Geometry before = settle(width, height);
    screen->movepointer(before.x + 250, before.y + 420);
    ASSERT_EQ(waitforcircle0(250, 420, 1, 0, 0, width, height), 0);
    Display* d = XOpenDisplay(server.display().c_str());
    ASSERT_NE(d, nullptr);
    XGrabServer(d);
    KeyCode f11 = XKeysymToKeycode(d, XK_F11);
    XTestFakeKeyEvent(d, f11, True, CurrentTime);
    XTestFakeKeyEvent(d, f11, False, CurrentTime);
    XSync(d, False);
    std::this_thread::sleep_for(200ms);
    XMoveResizeWindow(d, w, 0, 0, screenwidth, screenheight);
    // Picture pixel (300, 200) in the filled screen, as in the full-screen test below.
    XTestFakeMotionEvent(d, DefaultScreen(d), 748, 427, CurrentTime);
    XSync(d, False);
    std::this_thread::sleep_for(200ms);
    XUngrabServer(d);
    XCloseDisplay(d);
    Desktop::Geometry full = settle(screenwidth, screenheight);
    ASSERT_EQ(full.width, screenwidth) << "the window did not fill the screen";
    EXPECT_EQ(waitforcircle0near(*screen, w, 300, 200, filled, screenwidth, screenheight), 0)
        << "circle 0 is not where the pointer came with the new size";
    closes(t);
}

// F11 fills the 1920x1280 screen with the picture as large as fits, its strokes unbroken, the
// walls beside it, the pointer read in picture pixels; F11 again gives back the window of
// 800x600 where it was, of fixed size.
TEST_P(FullScreen, F11FillsTheScreenAndF11AgainReturns) {
    if (GetParam().openbox) windowmanager();
    Child* t = toy({}, GetParam().sdl);
    ASSERT_NE(w, 0u) << "no window; " << t->err();
    Desktop::Geometry before = settle(width, height);
    // A window manager frames and places the window a moment after it maps.
    if (GetParam().openbox) eventually([&] { return (before = screen->geometry(w)).y > 0; }, 10s);
    screen->movepointer(before.x + 250, before.y + 420);
    EXPECT_EQ(waitforcircle0(250, 420, 1, 0, 0, width, height), 0);

    press(server.display(), XK_F11);
    Desktop::Geometry full = settle(screenwidth, screenheight);
    ASSERT_EQ(full.width, screenwidth) << "the window did not fill the screen";
    ASSERT_EQ(full.height, screenheight);
    EXPECT_EQ(full.x, 0);
    EXPECT_EQ(full.y, 0);
    // Picture pixel (300, 200) has its centre at 107 + 300.5 * 2.133 = 748.1 across and
    // 200.5 * 2.133 = 427.7 down. Twice, a moment apart, as a hand moves: SDL may hand over a
    // motion that came with the new size before the size itself.
    screen->movepointer(747, 427);
    std::this_thread::sleep_for(100ms);
    screen->movepointer(748, 427);
    EXPECT_EQ(waitforcircle0near(*screen, w, 300, 200, filled, screenwidth, screenheight), 0);
    auto shot = unbrokenring(*screen, w, 300, 200, filled, screenwidth, screenheight);
    ASSERT_FALSE(shot.empty());
    EXPECT_EQ(margins(shot, screenwidth, screenheight, filled), "walls");
    EXPECT_EQ(ringgaps(shot, screenwidth, filled, 300, 200, radius0()), 0)
        << "circle 0's outline has gaps";
    // In the margins the pointer is on no picture pixel: circle 0 stays where it was.
    screen->movepointer(20, 600);
    EXPECT_EQ(waitforcircle0near(*screen, w, 300, 200, filled, screenwidth, screenheight), 0);

    press(server.display(), XK_F11);
    Desktop::Geometry after = returnto(before);
    EXPECT_EQ(after.width, width);
    EXPECT_EQ(after.height, height);
    EXPECT_EQ(after.x, before.x);
    EXPECT_EQ(after.y, before.y);
    EXPECT_TRUE(eventually([&] { return screen->fixedsize(w, width, height); }, 10s));
    screen->movepointer(after.x + 600, after.y + 150);
    EXPECT_EQ(waitforcircle0(600, 150, 1, 0, 0, width, height), 0);

    ASSERT_TRUE(screen->close(w));
    auto status = t->wait(patience);
    ASSERT_TRUE(status.has_value()) << "still running after the close request";
    EXPECT_EQ(describe(*status), "exit status 0") << t->err();
    EXPECT_EQ(t->err(), "");
}

// F11 while paused: the paused picture fills the screen at once and comes back at 800x600 with
// the second F11, though the program waits for a key all the while; Space then plays on.
TEST_P(FullScreen, F11WhilePausedShowsThePausedPicture) {
    if (GetParam().openbox) windowmanager();
    Child* t = toy({}, GetParam().sdl);
    ASSERT_NE(w, 0u) << "no window; " << t->err();
    Desktop::Geometry before = settle(width, height);
    if (GetParam().openbox) eventually([&] { return (before = screen->geometry(w)).y > 0; }, 10s);
    screen->movepointer(before.x + 250, before.y + 420);
    ASSERT_EQ(waitforcircle0(250, 420, 1, 0, 0, width, height), 0);
    screen->typekey(w, XK_space);
    ASSERT_TRUE(screen->ping(w, patience));
    std::this_thread::sleep_for(300ms);
    std::vector<std::uint32_t> paused = screen->screenshot(w, width, height);
    ASSERT_FALSE(paused.empty()) << "no screenshot";

    press(server.display(), XK_F11);
    Desktop::Geometry full = settle(screenwidth, screenheight);
    ASSERT_EQ(full.width, screenwidth) << "the window did not fill the screen";
    ASSERT_EQ(full.height, screenheight);
    std::vector<std::uint32_t> shot;
    std::string same;
    EXPECT_TRUE(eventually(
        [&] {
            shot = screen->screenshot(w, screenwidth, screenheight);
            same = shot.empty() ? "no screenshot" : showsnear(shot, screenwidth, paused, filled);
            return same == "same";
        },
        10s))
        << "the full screen does not show the paused picture: " << same;
    EXPECT_EQ(shot.empty() ? "no screenshot" : margins(shot, screenwidth, screenheight, filled),
              "walls");

    press(server.display(), XK_F11);
    returnto(before);
    EXPECT_TRUE(eventually(
        [&] {
            shot = screen->screenshot(w, width, height);
            return shot == paused;
        },
        10s))
        << "the window does not show the paused picture again: "
        << comparepixels(shot, paused, width);

    Desktop::Geometry after = screen->geometry(w);
    screen->typekey(w, XK_space);
    screen->movepointer(after.x + 600, after.y + 150);
    EXPECT_EQ(waitforcircle0(600, 150, 1, 0, 0, width, height), 0) << "Space did not play on";
    closes(t);
    EXPECT_EQ(t->err(), "");
}

// F11 from --zoom 2 never shows the picture smaller: the 1600x1200 window becomes the picture's
// 1706x1280 of the screen.
TEST_P(FullScreen, F11FromZoomTwoShowsThePictureLarger) {
    if (GetParam().openbox) windowmanager();
    Child* t = toy({"--zoom", "2"}, GetParam().sdl);
    ASSERT_NE(w, 0u) << "no window; " << t->err();
    Desktop::Geometry before = settle(2 * width, 2 * height);
    // The key goes to the window once the window manager has framed it (and given it the
    // focus), or, with none, to the window under the pointer.
    if (GetParam().openbox) eventually([&] { return (before = screen->geometry(w)).y > 0; }, 10s);
    screen->movepointer(before.x + 100, before.y + 100);
    press(server.display(), XK_F11);
    Desktop::Geometry full = settle(screenwidth, screenheight);
    ASSERT_EQ(full.width, screenwidth) << "the window did not fill the screen";
    std::vector<std::uint32_t> shot;
    EXPECT_TRUE(eventually(
        [&] {
            shot = screen->screenshot(w, screenwidth, screenheight);
            return !shot.empty() && margins(shot, screenwidth, screenheight, filled) == "walls";
        },
        10s))
        << (shot.empty() ? "no screenshot" : margins(shot, screenwidth, screenheight, filled));
    closes(t);
    EXPECT_EQ(t->err(), "");
}

INSTANTIATE_TEST_SUITE_P(Desktops, FullScreen,
                         testing::Values(Manager{"bare", false, false},
                                         Manager{"openbox", true, false},
                                         Manager{"sdl_openbox", true, true}),
                         [](const testing::TestParamInfo<Manager>& i) { return i.param.name; });

// A screen of 1920x1080, a laptop's or a monitor's.
class WideScreen : public ZoomTest, public testing::WithParamInterface<Manager> {
protected:
    WideScreen() : ZoomTest(1920, 1080) {}
};

// --zoom 2 asks for a window of 1600x1200, taller than the screen: the window takes zoom 1, the
// largest that fits, and one line says so.
TEST_P(WideScreen, ZoomThatDoesNotFitGivesWayWithOneLine) {
    if (GetParam().openbox) windowmanager();
    Child* t = toy({"--zoom", "2"}, GetParam().sdl);
    ASSERT_NE(w, 0u) << "no window; " << t->err();
    Desktop::Geometry g = settle(width, height);
    EXPECT_EQ(g.width, width);
    EXPECT_EQ(g.height, height);
    EXPECT_LE(g.y + g.height, 1080);
    // The line comes once initwindow has returned, a moment after the window shows.
    eventually([&] { return t->err().find('\n') != std::string::npos; }, patience);
    const std::string said = t->err();
    EXPECT_EQ(said.rfind("verlet-toy: --zoom 2 does not fit the screen's ", 0), 0u) << said;
    EXPECT_NE(said.find(" free pixels: the window shows zoom 1, the largest that fits\n"),
              std::string::npos)
        << said;
    EXPECT_EQ(said.find('\n'), said.size() - 1) << said;
    closes(t);
}

// F11 fills the screen: the picture 1080 high and 1440 across from column 240, at least 95 % of
// the screen's height, its walls beside it and circle 0's outline unbroken. Esc leaves full
// screen and the toy plays on; a second Esc closes it.
TEST_P(WideScreen, F11FillsTheScreenAndEscLeavesItThenCloses) {
    const Place place{240, 0, 1440, 1080, 1.8};
    if (GetParam().openbox) windowmanager();
    Child* t = toy({}, GetParam().sdl);
    ASSERT_NE(w, 0u) << "no window; " << t->err();
    Desktop::Geometry before = settle(width, height);
    if (GetParam().openbox) eventually([&] { return (before = screen->geometry(w)).y > 0; }, 10s);
    // Without a window manager the keys go to the window under the pointer.
    screen->movepointer(before.x + 100, before.y + 100);
    press(server.display(), XK_F11);
    Desktop::Geometry full = settle(1920, 1080);
    ASSERT_EQ(full.width, 1920) << "the window did not fill the screen";
    ASSERT_EQ(full.height, 1080);
    EXPECT_GE(place.down, 1080 * 95 / 100);
    // Picture pixel (300, 200) has its centre at 240 + 300.5 * 1.8 = 780.9 and 200.5 * 1.8 =
    // 360.9.
    screen->movepointer(779, 360);
    std::this_thread::sleep_for(100ms);
    screen->movepointer(780, 360);
    EXPECT_EQ(waitforcircle0near(*screen, w, 300, 200, place, 1920, 1080), 0);
    auto shot = unbrokenring(*screen, w, 300, 200, place, 1920, 1080);
    ASSERT_FALSE(shot.empty());
    EXPECT_EQ(margins(shot, 1920, 1080, place), "walls");
    EXPECT_EQ(ringgaps(shot, 1920, place, 300, 200, radius0()), 0) << "circle 0's outline has gaps";

    press(server.display(), XK_Escape);
    Desktop::Geometry after = returnto(before);
    EXPECT_EQ(after.width, width);
    EXPECT_EQ(after.height, height);
    EXPECT_FALSE(t->wait(300ms).has_value()) << "the first Esc closed the toy";
    press(server.display(), XK_Escape);
    auto status = t->wait(patience);
    ASSERT_TRUE(status.has_value()) << "still running after the second Esc";
    EXPECT_EQ(describe(*status), "exit status 0") << t->err();
    EXPECT_EQ(t->err(), "");
}

INSTANTIATE_TEST_SUITE_P(Desktops, WideScreen,
                         testing::Values(Manager{"bare", false, false},
                                         Manager{"openbox", true, false},
                                         Manager{"sdl_openbox", true, true}),
                         [](const testing::TestParamInfo<Manager>& i) { return i.param.name; });

}  // namespace
