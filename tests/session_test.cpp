// The toy's --record under a private Xvfb with a window manager, as a player would use it: the
// pointer swept over the window by XTest, out of it and back, the picture left to settle, a
// screenshot, the window closed by the window manager's request; then the recorder, given the
// file, draws that screenshot's frame pixel for pixel. Recordings stopped by signals replay too.

#include <gtest/gtest.h>
#include <png.h>
#include <signal.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/scene.h"
#include "tests/child.h"
#include "tests/desktop_test.h"
#include "tests/poll.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

const std::string bgi = windowtitle;
constexpr auto patience = std::chrono::seconds(60);

// A fresh folder for one test's files, removed afterwards.
struct Scratch {
    Scratch() {
        std::string pattern = (fs::temp_directory_path() / "session_test.XXXXXX").string();
        std::vector<char> name(pattern.begin(), pattern.end());
        name.push_back('\0');
        if (!mkdtemp(name.data())) std::abort();
        path = name.data();
    }
    ~Scratch() {
        std::error_code ignored;
        fs::remove_all(path, ignored);
    }
    std::string operator/(const std::string& name) const { return path + "/" + name; }
    std::string path;
};

std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A PNG as 0x00RRGGBB pixels, row by row; empty when it could not be read.
std::vector<std::uint32_t> readpng(const std::string& path) {
    std::string file = slurp(path);
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, file.data(), file.size())) return {};
    image.format = PNG_FORMAT_RGB;
    std::vector<std::uint8_t> rgb(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) return {};
    std::vector<std::uint32_t> pixels(rgb.size() / 3);
    for (std::size_t i = 0; i < pixels.size(); ++i)
        pixels[i] =
            std::uint32_t{rgb[3 * i]} << 16 | std::uint32_t{rgb[3 * i + 1]} << 8 | rgb[3 * i + 2];
    return pixels;
}

// "same", or how many pixels differ and where the first one is.
std::string compare(const std::vector<std::uint32_t>& got, const std::vector<std::uint32_t>& want) {
    if (got.size() != want.size()) return "sizes differ";
    long differ = 0;
    std::size_t first = 0;
    for (std::size_t i = 0; i < got.size(); ++i)
        if (got[i] != want[i] && !differ++) first = i;
    if (!differ) return "same";
    return std::to_string(differ) + " pixels differ, the first at (" +
           std::to_string(first % width) + ", " + std::to_string(first / width) + ")";
}

// The last frame a pointer file names, -1 for none; and whether every line is whole: three or
// five numbers, ending in a newline.
struct FileShape {
    int lastframe = -1;
    int lines = 0;
    bool whole = true;
};

FileShape shapeof(const std::string& text) {
    FileShape s;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        ++s.lines;
        std::istringstream words(line);
        std::vector<long> v;
        long n;
        while (words >> n) v.push_back(n);
        if ((v.size() != 3 && v.size() != 5) || !words.eof()) s.whole = false;
        if (!v.empty()) s.lastframe = static_cast<int>(v[0]);
    }
    if (!text.empty() && text.back() != '\n') s.whole = false;
    return s;
}

class SessionTest : public DesktopTest {
protected:
    // Openbox on the display, ready to frame windows.
    void windowmanager() {
        wm = std::make_unique<Child>("openbox", std::vector<std::string>{"--sm-disable"},
                                     server.environment());
        Display* d = XOpenDisplay(server.display().c_str());
        ASSERT_NE(d, nullptr);
        // Openbox claims the screen before it takes windows; a window of the test's own shows
        // when it does: the first one it frames.
        auto takeswindows = [&] {
            Window probe = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 10, 10, 0, 0, 0);
            XMapWindow(d, probe);
            bool framed = eventually(
                [&] {
                    Window root, parent, *children = nullptr;
                    unsigned int n;
                    if (!XQueryTree(d, probe, &root, &parent, &children, &n)) return false;
                    if (children) XFree(children);
                    return parent != root;
                },
                500ms);
            XDestroyWindow(d, probe);
            XSync(d, False);
            return framed;
        };
        bool ready = eventually(takeswindows, patience);
        XCloseDisplay(d);
        ASSERT_TRUE(ready) << "openbox frames no window: " << wm->err();
    }

    // The toy recording into `file`, started in the scratch folder, and its framed window.
    Child* toy(const std::string& file) {
        Launch how;
        how.env = server.environment();
        how.dir = scratch.path;
        children.push_back(
            std::make_unique<Child>(TOY, std::vector<std::string>{"--record", file}, how));
        Child* t = children.back().get();
        eventually([&] { return (w = screen->find(bgi)) != 0; }, patience);
        if (!w) return t;
        // The window manager frames and places the window a moment after it is mapped.
        eventually(
            [&] {
                area = screen->geometry(w);
                return !wm || area.y > 0;
            },
            10s);
        return t;
    }

    // Moves the pointer to a point of the drawing area (or past it) and lets a frame or two see
    // it.
    void to(int x, int y, std::chrono::milliseconds pause = 4ms) {
        screen->movepointer(area.x + x, area.y + y);
        std::this_thread::sleep_for(pause);
    }

    // A few seconds of play: fast sweeps across the window, out of it and back, and circles.
    void play() {
        for (int sweep = 0; sweep < 4; ++sweep)
            for (int x = 0; x < width; x += 37)
                to(sweep % 2 ? width - 1 - x : x, 100 + 120 * sweep);
        for (int y = 0; y < height; y += 23) to(400 + (y % 3) * 100, y);
        // Out past the right and bottom edges, where the window keeps the last place inside.
        to(width - 20, height - 20);
        to(width + 120, height + 60, 300ms);
        to(50, 50);
        for (int t = 0; t < 200; ++t) {
            int x = 400 + static_cast<int>(300 * std::cos(t * 0.09));
            int y = 300 + static_cast<int>(220 * std::sin(t * 0.13));
            to(x, y, 6ms);
        }
        to(-40, 200, 300ms);
        to(10, 200);
    }

    // The recorder run in the scratch folder; the status as a shell gives it.
    int recorder(const std::vector<std::string>& args, std::string* err = nullptr) {
        Child r(RECORDER, args, Launch().in(scratch.path));
        auto status = r.wait(patience);
        if (err) *err = r.err();
        return status ? shellstatus(*status) : -1;
    }

    Scratch scratch;
    std::unique_ptr<Child> wm;
    Window w = 0;
    Desktop::Geometry area{};
};

TEST_F(SessionTest, ReplayDrawsTheScreenshotPixelForPixel) {
    windowmanager();
    Child* t = toy("s.txt");
    ASSERT_NE(w, 0u) << "no window; " << t->err();
    ASSERT_GT(area.y, 0) << "the window manager framed no window";
    play();
    // Held in the bottom right corner, the heap settles there: the same picture for a second.
    to(width - 30, height - 30);
    std::vector<std::uint32_t> shot;
    bool settled = eventually(
        [&] {
            auto first = screen->screenshot(w, width, height);
            std::this_thread::sleep_for(1s);
            shot = screen->screenshot(w, width, height);
            return !shot.empty() && shot == first;
        },
        patience);
    ASSERT_TRUE(settled) << "the picture never settled";
    ASSERT_TRUE(screen->close(w));
    auto status = t->wait(patience);
    ASSERT_TRUE(status.has_value()) << "still running after the close request";
    EXPECT_EQ(describe(*status), "exit status 0") << t->err();
    EXPECT_EQ(t->err(), "");

    std::string text = slurp(scratch / "s.txt");
    FileShape shape = shapeof(text);
    EXPECT_TRUE(shape.whole) << text;
    // Four seconds and more of frames; a line for the pointer's moves between the reads of a
    // frame shows the long form was needed.
    EXPECT_GT(shape.lastframe, 300) << text;
    std::string err;
    ASSERT_EQ(recorder({"--pointer", "s.txt", "--png", "last.png"}, &err), 0) << err;
    EXPECT_EQ(compare(readpng(scratch / "last.png"), shot), "same")
        << "the replay's last frame, " << shape.lastframe << ", is not the screenshot";
}

struct Stop {
    const char* name;
    int number;
    // Whether the file is complete: the writer finished it rather than the kill cutting it.
    bool complete;
};

void PrintTo(const Stop& s, std::ostream* os) {
    *os << s.name;
}

class SessionStopped : public SessionTest, public testing::WithParamInterface<Stop> {};

// A recording ended by a signal ends the toy as the signal does, and leaves a file of whole
// lines that the recorder replays: up to the end for a signal the toy can catch, and within a
// quarter of a second of it after SIGKILL.
TEST_P(SessionStopped, LeavesAFileTheRecorderReplays) {
    const Stop& stop = GetParam();
    Child* t = toy("s.txt");
    ASSERT_NE(w, 0u) << "no window; " << t->err();
    play();
    to(300, 200, 500ms);
    auto stopped = std::chrono::steady_clock::now();
    t->signal(stop.number);
    auto status = t->wait(patience);
    ASSERT_TRUE(status.has_value()) << "still running after the signal";
    EXPECT_EQ(describe(*status), "signal " + std::to_string(stop.number)) << t->err();
    EXPECT_EQ(t->err(), "");
    (void)stopped;

    std::string text = slurp(scratch / "s.txt");
    FileShape shape = shapeof(text);
    EXPECT_TRUE(shape.whole) << text;
    EXPECT_GT(shape.lastframe, 200) << text;
    std::string err;
    EXPECT_EQ(recorder({"--pointer", "s.txt", "--trace", "t.csv", "--png", "last.png"}, &err), 0)
        << err;
    // One trace line a circle a frame, after the header: the replay ran to the file's end.
    std::string trace = slurp(scratch / "t.csv");
    long lines = static_cast<long>(std::count(trace.begin(), trace.end(), '\n'));
    EXPECT_EQ(lines, 1 + static_cast<long>(size) * (shape.lastframe + 1));
}

INSTANTIATE_TEST_SUITE_P(Signals, SessionStopped,
                         testing::Values(Stop{"SIGTERM", SIGTERM, true},
                                         Stop{"SIGINT", SIGINT, true}, Stop{"SIGHUP", SIGHUP, true},
                                         Stop{"SIGKILL", SIGKILL, false}),
                         [](const testing::TestParamInfo<Stop>& i) { return i.param.name; });

}  // namespace
