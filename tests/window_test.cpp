#include <X11/Xatom.h>
#include <X11/keysym.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <mutex>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/icon.h"
#include "app/scene.h"
#include "kit/picture.h"
#include "physics/toint.h"
#include "tests/child.h"
#include "tests/desktop_test.h"
#include "tests/poll.h"
#include "tests/tempdir.h"
#include "tests/window_shapes.h"

// The desktop window, each test on an Xvfb of its own: the window_probe program shows what the
// kit does, and the toy itself is checked end to end.
namespace {

using namespace std::chrono_literals;

const std::string bgi = windowtitle;
constexpr int areawidth = 800;
constexpr int areaheight = 600;
constexpr auto patience = std::chrono::seconds(60);

Picture shapespicture() {
    Picture f(areawidth, areaheight);
    drawshapes([&](int a, int b, int c, int d) { f.line(a, b, c, d); },
               [&](int x, int y, int r) { f.circle(x, y, r); });
    return f;
}

// The probe's picture with the pointer at (x, y).
Picture followpicture(int x, int y) {
    Picture f = shapespicture();
    f.circle(x, y, pointerradius);
    return f;
}

// "same", or how many pixels differ and where the first one is.
std::string compare(const std::vector<std::uint32_t>& got, const Picture& want) {
    if (got.size() != static_cast<std::size_t>(want.width()) * want.height())
        return "no screenshot";
    long differ = 0;
    std::ostringstream first;
    for (int y = 0; y < want.height(); ++y)
        for (int x = 0; x < want.width(); ++x) {
            std::uint32_t g = got[static_cast<std::size_t>(y) * want.width() + x];
            if (g == want.at(x, y)) continue;
            if (!differ++)
                first << " first at (" << x << ", " << y << "): 0x" << std::hex << g
                      << " instead of 0x" << want.at(x, y);
        }
    if (!differ) return "same";
    return std::to_string(differ) + " pixels differ;" + first.str();
}

// The probe's "frame N x y" lines: the pointer as the program read it in each frame.
struct Reading {
    long frame;
    int x, y;
};

std::vector<Reading> readings(const std::string& out) {
    std::vector<Reading> all;
    // A line still being written is left for the next look.
    std::istringstream lines(out.substr(0, out.rfind('\n') + 1));
    std::string word;
    while (lines >> word) {
        Reading r{};
        if (word == "frame" && lines >> r.frame >> r.x >> r.y) all.push_back(r);
    }
    return all;
}

long countframes(const std::string& out) {
    long n = 0;
    for (std::size_t at = out.find("frame"); at != std::string::npos;
         at = out.find("frame", at + 1))
        ++n;
    return n;
}

class WindowTest : public DesktopTest {
protected:
    // The probe's window once initwindow has returned, or 0.
    Window probewindow(Child& probe, const std::string& title = bgi) {
        if (!eventually([&] { return probe.out().find("ready") != std::string::npos; }, patience))
            return 0;
        EXPECT_NE(probe.out().find("ready 0\n"), std::string::npos) << probe.out();
        Window w = 0;
        eventually([&] { return (w = screen->find(title)) != 0; }, patience);
        return w;
    }

    // Waits until the window shows want exactly; the last difference if it never does, and
    // at once if the window has gone.
    std::string waitfor(Window w, const Picture& want) {
        std::string last;
        eventually(
            [&] {
                auto got = screen->screenshot(w, want.width(), want.height());
                last = compare(got, want);
                return last == "same" || got.empty();
            },
            patience);
        return last;
    }
};

TEST_F(WindowTest, OpensBlackFixedWindowWhereAsked) {
    struct Case {
        const char* name;
        int width, height;
        std::string title;
        int left, top;
    };
    const Case cases[] = {{"the toy's window", 800, 600, bgi, 0, 0},
                          {"small window placed away from the corner", 320, 200, "probe", 30, 40}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto probe = start(PROBE, {"blank", std::to_string(c.width), std::to_string(c.height),
                                   c.title, std::to_string(c.left), std::to_string(c.top)});
        Window w = probewindow(*probe, c.title);
        ASSERT_NE(w, 0u) << "no window titled " << c.title << "; stderr: " << probe->err();
        Desktop::Geometry g = screen->geometry(w);
        EXPECT_EQ(g.width, c.width);
        EXPECT_EQ(g.height, c.height);
        EXPECT_EQ(g.x, c.left);
        EXPECT_EQ(g.y, c.top);
        EXPECT_TRUE(screen->fixedsize(w, c.width, c.height)) << "the window can be resized";
        // Black already when initwindow returns: no waiting here.
        EXPECT_EQ(compare(screen->screenshot(w, c.width, c.height), Picture(c.width, c.height)),
                  "same");
        probe->signal(SIGTERM);
        ASSERT_TRUE(probe->wait(patience).has_value());
    }
}

// The window carries the program's icon for window managers and task switchers: the drawn
// design at 64 pixels, as _NET_WM_ICON (width, height, then ARGB pixels, each in a long).
TEST_F(WindowTest, WindowCarriesTheIcon) {
    auto toy = start(TOY);
    Window w = 0;
    ASSERT_TRUE(eventually([&] { return (w = screen->find(bgi)) != 0; }, patience)) << toy->err();
    Display* d = XOpenDisplay(server.display().c_str());
    ASSERT_NE(d, nullptr);
    Atom type;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    XGetWindowProperty(d, w, XInternAtom(d, "_NET_WM_ICON", False), 0, 2 + 64 * 64, False,
                       XA_CARDINAL, &type, &format, &count, &after, &data);
    std::vector<unsigned long> icon;
    if (data) {
        const unsigned long* values = reinterpret_cast<const unsigned long*>(data);
        icon.assign(values, values + count);
        XFree(data);
    }
    XCloseDisplay(d);
    ASSERT_EQ(format, 32) << "no _NET_WM_ICON on the window";
    ASSERT_EQ(icon.size(), 2u + 64 * 64);
    EXPECT_EQ(icon[0], 64u);
    EXPECT_EQ(icon[1], 64u);
    std::vector<std::uint32_t> want = drawicon(64);
    std::size_t differ = 0;
    for (std::size_t i = 0; i < want.size(); ++i) differ += (icon[2 + i] & 0xffffffffu) != want[i];
    EXPECT_EQ(differ, 0u) << "pixels of the window's icon differ from the drawn design";
    toy->signal(SIGTERM);
    ASSERT_TRUE(toy->wait(patience).has_value());
}

// The window's class (WM_CLASS) is the name the program hands the kit: the toy's, so desktops
// match the window to the toy's desktop entry and group it under the toy, and the probe's own,
// which no default would give it.
TEST_F(WindowTest, WindowCarriesTheProgramsName) {
    // The name and the class, each ended by a zero byte.
    auto wmclass = [&](Window w) {
        Display* d = XOpenDisplay(server.display().c_str());
        if (!d) return std::string("no display");
        Atom type;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        XGetWindowProperty(d, w, XA_WM_CLASS, 0, 256, False, XA_STRING, &type, &format, &count,
                           &after, &data);
        std::string both = data ? std::string(reinterpret_cast<const char*>(data), count) : "";
        if (data) XFree(data);
        XCloseDisplay(d);
        for (char& c : both)
            if (c == '\0') c = ' ';
        return both;
    };
    struct Case {
        const char* name;
        std::string program;
        std::vector<std::string> args;
        std::string want;
    };
    const Case cases[] = {{"the toy", TOY, {}, "verlet-toy verlet-toy "},
                          {"a program named otherwise", PROBE, {"named"}, "kit-probe kit-probe "}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto program = start(c.program, c.args);
        Window w = 0;
        ASSERT_TRUE(eventually([&] { return (w = screen->find(bgi)) != 0; }, patience))
            << program->err();
        EXPECT_EQ(wmclass(w), c.want) << "WM_CLASS, name and class";
        program->signal(SIGTERM);
        ASSERT_TRUE(program->wait(patience).has_value());
        ASSERT_TRUE(eventually([&] { return screen->find(bgi) == 0; }, patience));
    }
}

TEST_F(WindowTest, ShowsThePictureAndFollowsThePointer) {
    auto probe = start(PROBE, {"follow"});
    Window w = probewindow(*probe);
    ASSERT_NE(w, 0u) << probe->err();
    // Corners of the drawing area included: they are places the pointer can be.
    const int points[][2] = {{123, 456}, {700, 100}, {0, 0}, {799, 599}, {400, 300}, {799, 0}};
    for (auto [x, y] : points) {
        SCOPED_TRACE("pointer at (" + std::to_string(x) + ", " + std::to_string(y) + ")");
        screen->movepointer(x, y);
        EXPECT_EQ(waitfor(w, followpicture(x, y)), "same");
    }
}

// SDL_VIDEODRIVER=x11 puts the window on SDL, the other desktop back end, through SDL's own X
// driver: the same picture, the same pointer, the same close.
TEST_F(WindowTest, SdlDriverNamedShowsThePictureFollowsThePointerAndCloses) {
    std::vector<std::string> env = server.environment();
    env.push_back("SDL_VIDEODRIVER=x11");
    children.push_back(std::make_unique<Child>(PROBE, std::vector<std::string>{"follow"}, env));
    Child& probe = *children.back();
    Window w = probewindow(probe);
    ASSERT_NE(w, 0u) << probe.err();
    const int points[][2] = {{123, 456}, {799, 599}, {400, 300}};
    for (auto [x, y] : points) {
        SCOPED_TRACE("pointer at (" + std::to_string(x) + ", " + std::to_string(y) + ")");
        screen->movepointer(x, y);
        EXPECT_EQ(waitfor(w, followpicture(x, y)), "same");
    }
    ASSERT_TRUE(screen->close(w)) << "the window does not take close requests";
    auto status = probe.wait(patience);
    ASSERT_TRUE(status.has_value()) << "still running after the close request";
    EXPECT_EQ(describe(*status), "exit status 0") << probe.err();
    EXPECT_EQ(probe.err(), "");
}

// A window that passes over the toy's and goes leaves nothing behind, though the picture under
// it did not change and no frame shows it again.
TEST_F(WindowTest, ShowsThePictureAgainOnceUncovered) {
    auto probe = start(PROBE, {"follow"});
    Window w = probewindow(*probe);
    ASSERT_NE(w, 0u) << probe->err();
    screen->movepointer(123, 456);
    ASSERT_EQ(waitfor(w, followpicture(123, 456)), "same");
    Desktop::Geometry at = screen->geometry(w);
    struct Case {
        const char* name;
        int x, y, width, height;
    };
    const Case cases[] = {{"all of it", 0, 0, areawidth, areaheight},
                          {"a corner, past the window's edges", 600, 450, 300, 250},
                          {"a strip across the middle", 0, 250, areawidth, 40}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        screen->cover(at.x + c.x, at.y + c.y, c.width, c.height);
        EXPECT_EQ(waitfor(w, followpicture(123, 456)), "same");
    }
}

TEST_F(WindowTest, PointerLeavingKeepsTheLastPositionInside) {
    // Off the window from the start, so the program sees no motion at all at first.
    screen->movepointer(1000, 700);
    auto probe = start(PROBE, {"follow"});
    Window w = probewindow(*probe);
    ASSERT_NE(w, 0u) << probe->err();
    ASSERT_TRUE(eventually([&] { return !readings(probe->out()).empty(); }, patience));
    Reading first = readings(probe->out()).front();
    EXPECT_EQ(first.x, 0);
    EXPECT_EQ(first.y, 0);

    // The window lies in the screen's top-left corner, so the pointer leaves right or down.
    struct Case {
        const char* name;
        int inx, iny, outx, outy;
    };
    const Case cases[] = {{"jump out past the bottom-right corner", 700, 100, 1000, 700},
                          {"jump out to the right", 400, 300, 900, 300},
                          {"jump out downwards", 123, 456, 400, 700},
                          {"from the border itself out to the right", 799, 250, 1020, 250}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        screen->movepointer(c.inx, c.iny);
        ASSERT_TRUE(eventually([&] {
            auto all = readings(probe->out());
            return all.back().x == c.inx && all.back().y == c.iny;
        }));
        long before = readings(probe->out()).back().frame;
        screen->movepointer(c.outx, c.outy);
        // Once the window answers a ping it has read the leaving; a few frames later the
        // program has read whatever that left.
        ASSERT_TRUE(screen->ping(w, patience)) << "the window does not answer pings";
        long answered = readings(probe->out()).back().frame;
        ASSERT_TRUE(
            eventually([&] { return readings(probe->out()).back().frame >= answered + 3; }));
        for (const Reading& r : readings(probe->out())) {
            if (r.frame <= before) continue;
            ASSERT_TRUE(r.x == c.inx && r.y == c.iny)
                << "frame " << r.frame << " read (" << r.x << ", " << r.y << ")";
        }
        EXPECT_EQ(waitfor(w, followpicture(c.inx, c.iny)), "same");
    }
}

// The probe clears, waits 20 ms and only then draws: a window showing the live picture would
// show it black or half drawn.
// The "frame G" lines of the slow probe: the milliseconds between one delay and the next.
std::vector<long> framegaps(const std::string& out) {
    std::vector<long> gaps;
    std::istringstream lines(out);
    std::string word;
    long gap;
    while (lines >> word)
        if (word == "frame" && lines >> gap) gaps.push_back(gap);
    return gaps;
}

TEST_F(WindowTest, ShowsOnlyWholeFrames) {
    auto probe = start(PROBE, {"slow"});
    Window w = probewindow(*probe);
    ASSERT_NE(w, 0u) << probe->err();
    Picture want = shapespicture();
    ASSERT_EQ(waitfor(w, want), "same");
    // A frame that goes longer than the stale limit without a delay is rightly shown live, and
    // a machine under load can stall one; a half-drawn picture is a fault only when every frame
    // around its screenshot kept to time. The probe's frames take about 30 ms; the window may
    // show the live picture only after 100 ms without a delay.
    const long stalled = 90;
    // Enough screenshots, spread over enough frames, that a half-drawn frame would be caught.
    std::size_t start = framegaps(probe->out()).size();
    int whole = 0, excused = 0;
    while (whole < 30 || framegaps(probe->out()).size() < start + 10) {
        ASSERT_LT(excused, 30) << "too many stalled frames to judge";
        std::size_t before = framegaps(probe->out()).size();
        std::string seen = compare(screen->screenshot(w, areawidth, areaheight), want);
        if (seen == "same") {
            ++whole;
            continue;
        }
        // The frame drawn during the screenshot reports its gap once it is drawn.
        ASSERT_TRUE(eventually([&] { return framegaps(probe->out()).size() >= before + 2; }));
        std::vector<long> gaps = framegaps(probe->out());
        long longest = 0;
        for (std::size_t i = before > 0 ? before - 1 : 0; i < gaps.size(); ++i)
            longest = std::max(longest, gaps[i]);
        ASSERT_GE(longest, stalled) << "screenshot " << whole + excused << ": " << seen
                                    << " while every frame kept within " << longest << " ms";
        ++excused;
    }
}

TEST_F(WindowTest, ShowsDrawingWithoutAnyDelay) {
    auto probe = start(PROBE, {"still"});
    Window w = probewindow(*probe);
    ASSERT_NE(w, 0u) << probe->err();
    EXPECT_EQ(waitfor(w, shapespicture()), "same");
}

TEST_F(WindowTest, CloseRequestEndsTheProgramWithStatusZero) {
    auto probe = start(PROBE, {"follow"});
    Window w = probewindow(*probe);
    ASSERT_NE(w, 0u) << probe->err();
    ASSERT_TRUE(eventually([&] { return countframes(probe->out()) > 5; }));
    screen->close(w);
    auto status = probe->wait(patience);
    ASSERT_TRUE(status.has_value()) << "still running after the close request";
    EXPECT_EQ(describe(*status), "exit status 0") << probe->err();
    EXPECT_EQ(probe->err(), "");
}

TEST_F(WindowTest, ReturningFromMainEndsCleanly) {
    auto probe = start(PROBE, {"frames", "20"});
    auto status = probe->wait(patience);
    ASSERT_TRUE(status.has_value()) << "still running after its last frame";
    EXPECT_EQ(describe(*status), "exit status 0") << probe->err();
    EXPECT_EQ(countframes(probe->out()), 20);
    EXPECT_EQ(probe->err(), "");
}

// The toy itself: circle 0 sits on the pointer and a line runs from it to the window centre.
TEST_F(WindowTest, ToyFollowsThePointerAndClosesWithStatusZero) {
    // Circle 0's radius as the toy's scene gets it; srand(1) is the unseeded generator.
    std::srand(1);
    Circles circles = makecircles();
    place(circles);
    int radius = toint(circles[0].getr());

    auto toy = start(TOY);
    Window w = 0;
    ASSERT_TRUE(eventually([&] { return (w = screen->find(bgi)) != 0; }, patience)) << toy->err();
    Desktop::Geometry g = screen->geometry(w);
    EXPECT_EQ(g.width, areawidth);
    EXPECT_EQ(g.height, areaheight);
    EXPECT_EQ(g.x, 0);
    EXPECT_EQ(g.y, 0);

    const int px = 250, py = 420;
    screen->movepointer(px, py);
    Picture want(areawidth, areaheight);
    want.circle(px, py, radius);
    want.line(px, py, areawidth / 2, areaheight / 2);
    // Other circles come and go around it; wait for a frame where circle 0 stands clear.
    long missing = 0;
    bool shown = eventually(
        [&] {
            auto got = screen->screenshot(w, areawidth, areaheight);
            if (got.empty()) return false;
            missing = 0;
            for (int y = 0; y < areaheight; ++y)
                for (int x = 0; x < areawidth; ++x)
                    if (want.at(x, y) == Picture::white &&
                        got[static_cast<std::size_t>(y) * areawidth + x] != Picture::white)
                        ++missing;
            return missing == 0;
        },
        patience);
    EXPECT_TRUE(shown) << missing << " pixels of circle 0 (radius " << radius
                       << ") and the centre line missing";

    screen->close(w);
    auto status = toy->wait(patience);
    ASSERT_TRUE(status.has_value()) << "still running after the close request";
    EXPECT_EQ(describe(*status), "exit status 0") << toy->err();
    EXPECT_EQ(toy->out(), "");
}

// The title tells what the player does, the picture staying as it is: live, the toy's own title;
// Space adds "paused" and Space again takes it away. A replay is named while it plays, paused or
// not, and at its end; R plays it again. Esc closes.
TEST_F(WindowTest, TitleTellsPausedReplayingAndEnded) {
    const std::string dash = " \u2014 ";
    auto live = start(TOY);
    Window w = 0;
    ASSERT_TRUE(eventually([&] { return (w = screen->find(bgi)) != 0; }, patience)) << live->err();
    struct Step {
        KeySym key;
        std::string title;
    };
    auto follow = [&](Window on, const std::vector<Step>& steps) {
        for (const Step& s : steps) {
            if (s.key) screen->typekey(on, s.key);
            EXPECT_TRUE(eventually([&] { return screen->find(s.title) == on; }, patience))
                << "no window titled " << s.title;
        }
    };
    follow(w,
           {{XK_space, bgi + dash + "paused"}, {XK_space, bgi}, {XK_space, bgi + dash + "paused"}});
    screen->typekey(w, XK_Escape);
    auto status = live->wait(patience);
    ASSERT_TRUE(status.has_value()) << "still running after Esc";
    EXPECT_EQ(describe(*status), "exit status 0") << live->err();

    // Three seconds of frames, the pointer still in the middle.
    TempDir dir;
    std::ofstream(dir / "s.txt") << "0 400 300\n299 400 300\n";
    auto replay = start(TOY, {"--replay", dir / "s.txt"});
    const std::string playing = bgi + dash + "replaying s.txt";
    ASSERT_TRUE(eventually([&] { return (w = screen->find(playing)) != 0; }, patience))
        << replay->err();
    follow(w, {{XK_space, playing + ", paused"},
               {XK_space, playing},
               {0, bgi + dash + "the end of s.txt"},
               {XK_r, playing},
               {0, bgi + dash + "the end of s.txt"}});
    screen->typekey(w, XK_Escape);
    status = replay->wait(patience);
    ASSERT_TRUE(status.has_value()) << "still running after Esc";
    EXPECT_EQ(describe(*status), "exit status 0") << replay->err();
    EXPECT_EQ(replay->err(), "");
}

// With no display to open, initwindow reports why, in one line, and the toy ends with status 1
// having printed nothing else.
TEST(NoDisplayTest, ToyReportsWhyInOneLineAndExitsWithStatusOne) {
    // A display number far above the lowest free ones that every Xvfb here takes, so no server
    // started by a test running beside this one can answer on it.
    const std::string dead = ":59000";
    if (Display* d = XOpenDisplay(dead.c_str())) {
        XCloseDisplay(d);
        FAIL() << "a server answers on " << dead;
    }
    struct Case {
        const char* name;
        std::vector<std::string> env;
        std::string reason;  // how the first line's reason starts; empty: any reason
    };
    const Case cases[] = {
        {"no DISPLAY", {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}, ""},
        {"DISPLAY names no server", {"DISPLAY=" + dead, "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}, ""},
        {"a video driver that shows nothing",
         {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER=offscreen"},
         "no display"},
        // A driver named by hand: the reason names the display it could not use, and the
        // Wayland library's own complaint is folded into it rather than printed apart.
        {"the x11 driver named, DISPLAY names no server",
         {"DISPLAY=" + dead, "WAYLAND_DISPLAY", "SDL_VIDEODRIVER=x11"},
         "X display " + dead + ": "},
        {"the wayland driver named, no Wayland",
         {"DISPLAY", "WAYLAND_DISPLAY", "XDG_RUNTIME_DIR", "SDL_VIDEODRIVER=wayland"},
         "Wayland display wayland-0: XDG_RUNTIME_DIR"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Child toy(TOY, {}, c.env);
        auto status = toy.wait(patience);
        ASSERT_TRUE(status.has_value()) << "still running";
        EXPECT_EQ(describe(*status), "exit status 1");
        EXPECT_EQ(toy.out(), "");
        std::string err = toy.err();
        std::size_t firstend = err.find('\n');
        ASSERT_NE(firstend, std::string::npos) << err;
        std::string first = err.substr(0, firstend);
        EXPECT_EQ(first.rfind("Error: ", 0), 0u) << err;
        EXPECT_GT(first.size(), std::string("Error: ").size()) << err;
        if (!c.reason.empty()) {
            EXPECT_EQ(first.rfind("Error: " + c.reason, 0), 0u) << first;
        }
        // The reason is the whole story: no second line follows it.
        EXPECT_EQ(err.substr(firstend + 1), "") << err;
    }
}

}  // namespace

// The edges real machines have: a display that goes away, screens of odd depths, a window
// manager's frame, a program that keeps its window open, a Wayland display that is not there.
namespace {

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> all;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) all.push_back(line);
    return all;
}

// The server stopped, or the window destroyed by another client, under the running toy or the
// toy paused by Space (its program then waits for a key): one error line and status 1, never an
// abort from a thread waiting for itself, nor a toy left waiting for a key that cannot come.
TEST(DisplayLostTest, ToyEndsWithOneErrorLineAndStatusOne) {
    struct Case {
        const char* name;
        int signal;  // sent to the server; 0: another client destroys the window instead
        std::string reason;
        bool paused;
    };
    const Case cases[] = {
        {"server terminated", SIGTERM, "the connection to the display", false},
        {"server killed", SIGKILL, "the connection to the display", false},
        {"window destroyed by another client", 0, "the window was destroyed by another program",
         false},
        {"server killed while paused", SIGKILL, "the connection to the display", true},
        {"window destroyed while paused", 0, "the window was destroyed by another program", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        XServer server;
        ASSERT_TRUE(server.ok()) << "Xvfb did not start";
        Child toy(TOY, {}, server.environment());
        {
            Desktop screen(server.display());
            Window w = 0;
            ASSERT_TRUE(eventually([&] { return (w = screen.find(bgi)) != 0; }, patience))
                << toy.err();
            std::this_thread::sleep_for(300ms);
            if (c.paused) {
                screen.typekey(w, XK_space);
                // Paused once the picture stands still; the circles are still falling.
                ASSERT_TRUE(eventually(
                    [&] {
                        auto before = screen.screenshot(w, 800, 600);
                        std::this_thread::sleep_for(100ms);
                        return !before.empty() && screen.screenshot(w, 800, 600) == before;
                    },
                    patience))
                    << "the toy did not pause";
            }
            if (!c.signal) {
                Display* d = XOpenDisplay(server.display().c_str());
                ASSERT_NE(d, nullptr);
                XDestroyWindow(d, w);
                XCloseDisplay(d);
            }
        }
        if (c.signal) server.signal(c.signal);
        auto status = toy.wait(patience);
        ASSERT_TRUE(status.has_value()) << "still running";
        EXPECT_EQ(describe(*status), "exit status 1") << toy.err();
        auto said = lines(toy.err());
        ASSERT_EQ(said.size(), 1u) << toy.err();
        EXPECT_EQ(said[0].rfind("Error: " + c.reason, 0), 0u) << said[0];
        EXPECT_EQ(toy.out(), "");
    }
}

// The server killed at a random moment of the toy's first 300 ms on it, counted from its first
// connection (before that it is a toy with no server, as above), in 200 runs on four servers at
// a time: from the start-up, before the kit's handlers for a lost display were in place, to
// after its window is up. Losing the server is one error line and status 1 wherever the toy
// was; a server gone while the toy's first connection was still being set up is a display that
// could not be opened, the no-window line with status 1. Never an abort.
TEST(DisplayLostTest, ServerKilledDuringStartUpEndsWithStatusOne) {
    constexpr int runs = 200, lanes = 4;
    std::mutex lock;
    std::vector<std::string> faults;
    int lost = 0, unopened = 0;
    auto lane = [&](int first) {
        std::mt19937 rng(20261215 + first);
        for (int run = first; run < runs; run += lanes) {
            int wait = std::uniform_int_distribution<int>(0, 299)(rng);
            std::string name = "run " + std::to_string(run) + ", server killed " +
                               std::to_string(wait) + " ms after the toy connected: ";
            XServer server;
            if (!server.ok()) {
                std::lock_guard<std::mutex> hold(lock);
                faults.push_back(name + "Xvfb did not start");
                continue;
            }
            Child toy(TOY, {}, server.environment());
            auto end = std::chrono::steady_clock::now() + patience;
            while (!server.connected(toy.id()) && std::chrono::steady_clock::now() < end &&
                   !toy.wait(0ms))
                std::this_thread::sleep_for(1ms);
            std::this_thread::sleep_for(std::chrono::milliseconds(wait));
            server.signal(SIGKILL);
            auto status = toy.wait(patience);
            auto said = lines(toy.err());
            const std::string& d = server.display();
            bool lostline = said.size() == 1 &&
                            said[0] == "Error: the connection to the display " + d + " was lost";
            bool unopenedpair =
                said.size() == 1 && said[0] == "Error: X display " + d + " could not be opened";
            std::lock_guard<std::mutex> hold(lock);
            if (!status)
                faults.push_back(name + "still running");
            else if (describe(*status) != "exit status 1" || !(lostline || unopenedpair) ||
                     !toy.out().empty())
                faults.push_back(name + describe(*status) + ", stderr:\n" + toy.err() +
                                 "stdout:\n" + toy.out());
            lost += lostline;
            unopened += unopenedpair;
        }
    };
    std::vector<std::thread> workers;
    for (int i = 0; i < lanes; ++i) workers.emplace_back(lane, i);
    for (std::thread& w : workers) w.join();
    for (const std::string& fault : faults) ADD_FAILURE() << fault;
    // The display that could not be opened is a kill within the first connection's set-up, a
    // moment's window.
    EXPECT_GE(lost, runs * 9 / 10)
        << lost << " runs lost the display, " << unopened << " could not open it";
}

// SDL has no pixel format for a 30-bit or an 8-bit screen: the window takes a 24- or 32-bit
// true-colour visual where the screen offers one (Xvfb's 30-bit screen does), and says why it
// cannot open where none is.
TEST(OddDepthTest, ScreenShowsThePictureOrTheToySaysWhy) {
    struct Case {
        int depth;
        bool shows;
    };
    for (Case c : {Case{30, true}, Case{8, false}}) {
        SCOPED_TRACE(std::to_string(c.depth) + "-bit screen");
        XServer server(c.depth);
        ASSERT_TRUE(server.ok()) << "Xvfb did not start";
        if (c.shows) {
            Child probe(PROBE, {"still"}, server.environment());
            Desktop screen(server.display());
            ASSERT_TRUE(eventually([&] { return probe.out().find("ready") != std::string::npos; },
                                   patience));
            EXPECT_EQ(probe.out(), "ready 0\n") << probe.err();
            Window w = 0;
            ASSERT_TRUE(eventually([&] { return (w = screen.find(bgi)) != 0; }, patience));
            Picture want = shapespicture();
            std::string last;
            eventually(
                [&] {
                    last = compare(screen.screenshot(w, areawidth, areaheight), want);
                    return last == "same";
                },
                patience);
            EXPECT_EQ(last, "same");
            EXPECT_EQ(probe.err(), "");
        } else {
            Child toy(TOY, {}, server.environment());
            auto status = toy.wait(patience);
            ASSERT_TRUE(status.has_value()) << "still running";
            EXPECT_EQ(describe(*status), "exit status 1");
            auto said = lines(toy.err());
            ASSERT_EQ(said.size(), 1u) << toy.err();
            EXPECT_EQ(said[0], "Error: the screen of X display " + server.display() +
                                   " is 8 bits deep and offers no 24- or 32-bit true-colour "
                                   "visual to show the picture on");
        }
    }
}

// The window puts its frames from shared memory where the server offers it; a server without
// the extension (one on another machine cannot use it either) gets the same picture another way.
TEST(NoSharedMemoryTest, ScreenShowsThePicture) {
    XServer server(24, {"-extension", "MIT-SHM"});
    ASSERT_TRUE(server.ok()) << "Xvfb did not start";
    Child probe(PROBE, {"still"}, server.environment());
    Desktop screen(server.display());
    ASSERT_TRUE(
        eventually([&] { return probe.out().find("ready") != std::string::npos; }, patience));
    EXPECT_EQ(probe.out(), "ready 0\n") << probe.err();
    Window w = 0;
    ASSERT_TRUE(eventually([&] { return (w = screen.find(bgi)) != 0; }, patience));
    Picture want = shapespicture();
    std::string last;
    eventually(
        [&] {
            last = compare(screen.screenshot(w, areawidth, areaheight), want);
            return last == "same";
        },
        patience);
    EXPECT_EQ(last, "same");
    EXPECT_EQ(probe.err(), "");
}

// Under a real window manager the frame, not the drawing area, has its corner at (0, 0).
TEST_F(WindowTest, FrameCornerAtTheOriginUnderAWindowManager) {
    Child wm("openbox", {"--sm-disable"}, server.environment());
    Display* d = XOpenDisplay(server.display().c_str());
    ASSERT_NE(d, nullptr);
    Atom check = XInternAtom(d, "_NET_SUPPORTING_WM_CHECK", False);
    auto managed = [&] {
        Atom type;
        int format;
        unsigned long count = 0, after;
        unsigned char* data = nullptr;
        XGetWindowProperty(d, DefaultRootWindow(d), check, 0, 1, False, AnyPropertyType, &type,
                           &format, &count, &after, &data);
        if (data) XFree(data);
        return count > 0;
    };
    ASSERT_TRUE(eventually(managed, patience)) << "openbox did not start: " << wm.err();
    ASSERT_TRUE(eventually([&] { return screen->framesnewwindows(); }, patience))
        << "openbox frames no window: " << wm.err();

    auto toy = start(TOY);
    Window w = 0;
    ASSERT_TRUE(eventually([&] { return (w = screen->find(bgi)) != 0; }, patience))
        << "toy: " << toy->err() << "\nopenbox: " << wm.err();
    // The frame is the top-level window that holds ours.
    auto frame = [&] {
        Window at = w, root, parent, *children = nullptr;
        unsigned int n;
        while (XQueryTree(d, at, &root, &parent, &children, &n)) {
            if (children) XFree(children);
            if (parent == root) break;
            at = parent;
        }
        return at;
    };
    Desktop::Geometry outer{}, area{};
    // The window manager frames and places the window a moment after it is mapped.
    bool placed = eventually(
        [&] {
            Window f = frame();
            if (f == w) return false;
            outer = screen->geometry(f);
            area = screen->geometry(w);
            return outer.x == 0 && outer.y == 0 && area.y > 0;
        },
        10s);
    EXPECT_TRUE(placed) << "frame at (" << outer.x << ", " << outer.y << "), drawing area at ("
                        << area.x << ", " << area.y << ")";
    EXPECT_EQ(area.width, areawidth);
    EXPECT_EQ(area.height, areaheight);
    XCloseDisplay(d);
}

TEST_F(WindowTest, CloseRequestLeavesTheProgramRunningWhenCloseflagIsClear) {
    auto probe = start(PROBE, {"noclose"});
    Window w = probewindow(*probe);
    ASSERT_NE(w, 0u) << probe->err();
    ASSERT_TRUE(eventually([&] { return countframes(probe->out()) > 5; }));
    ASSERT_TRUE(screen->close(w)) << "the window does not take close requests";
    // Once the window answers a ping it has read the close request before it.
    ASSERT_TRUE(screen->ping(w, patience)) << "the window does not answer pings";
    long seen = countframes(probe->out());
    EXPECT_TRUE(eventually([&] { return countframes(probe->out()) > seen + 10; }))
        << "no frames after the close request";
    EXPECT_FALSE(probe->wait(0ms).has_value()) << "ended after the close request";
    EXPECT_EQ(compare(screen->screenshot(w, 1, 1), Picture(1, 1)), "same") << "window gone";
    EXPECT_EQ(probe->err(), "");
}

// A Wayland display that is not there must not hide why the X display failed: one line names
// both, and the Wayland library's own complaint does not reach the terminal.
TEST(NoDisplayTest, ErrorNamesEveryDisplayTried) {
    Child toy(
        TOY, {},
        {"DISPLAY=:9999", "WAYLAND_DISPLAY=verlet-nowhere", "XDG_RUNTIME_DIR", "SDL_VIDEODRIVER"});
    auto status = toy.wait(patience);
    ASSERT_TRUE(status.has_value()) << "still running";
    EXPECT_EQ(describe(*status), "exit status 1");
    auto said = lines(toy.err());
    ASSERT_EQ(said.size(), 1u) << toy.err();
    EXPECT_EQ(said[0].rfind("Error: X display :9999 could not be opened; Wayland display "
                            "verlet-nowhere: ",
                            0),
              0u)
        << said[0];
}

}  // namespace
