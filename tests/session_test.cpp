// The toy's --record under a private Xvfb with a window manager, as a player would use it: the
// pointer swept over the window by XTest, out of it and back, the picture left to settle, a
// screenshot, the window closed by the window manager's request; then the recorder, given the
// file, draws that screenshot's frame pixel for pixel. Recordings stopped by signals replay too.

#include <X11/keysym.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <png.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/scene.h"
#include "tests/child.h"
#include "tests/desktop_test.h"
#include "tests/pngpixels.h"
#include "tests/poll.h"
#include "tests/tempdir.h"
#include "tests/window_session.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// Most heaps held in a corner come to rest within 25 s; some never do.
constexpr auto rest = std::chrono::seconds(30);

// The scene its first line names, the last frame it names (-1 for none), and whether every
// other line is whole: three or five numbers, ending in a newline.
struct FileShape {
    std::string scene;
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
        if (s.lines == 1 && line.rfind("SCENE ", 0) == 0) {
            s.scene = line.substr(6);
            continue;
        }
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

class SessionTest : public WindowSession {
protected:
    // The toy recording into `file`, started in the scratch folder, and its framed window.
    Child* toy(const std::string& file, const std::string& stdoutpath = "") {
        Launch how;
        how.stdoutpath = stdoutpath;
        return launch(TOY, {"--record", file}, how);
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

    // After a failed write has said `said`: the toy plays on (still running, still answering a
    // ping) and closing it ends with status 1, with nothing more on standard error.
    void playsonthenendswithone(Child* t, const std::string& said) {
        for (int x = 0; x < width; x += 50) to(x, 300, 10ms);
        auto ended = t->wait(0ms);
        ASSERT_FALSE(ended.has_value()) << describe(*ended);
        EXPECT_TRUE(screen->ping(w, patience));
        ASSERT_TRUE(screen->close(w));
        auto status = t->wait(patience);
        ASSERT_TRUE(status.has_value()) << "still running after the close request";
        EXPECT_EQ(describe(*status), "exit status 1");
        EXPECT_EQ(t->err(), said);
    }
};

TEST_F(SessionTest, ReplayDrawsTheScreenshotPixelForPixel) {
    windowmanager();
    Child* t = toy("s.txt");
    ASSERT_NE(w, 0u) << "no window; " << t->err();
    ASSERT_GT(area.y, 0) << "the window manager framed no window";
    play();
    // Held in the bottom right corner, the heap mostly settles there. A heap that still rocked
    // between two pictures could look the same at two moments, so the picture must stay the
    // same over six screenshots at uneven gaps, about a second and a half.
    to(width - 30, height - 30);
    std::vector<std::uint32_t> shot;
    bool settled = eventually(
        [&] {
            shot = screen->screenshot(w, width, height);
            for (int gap : {130, 170, 230, 290, 370}) {
                std::this_thread::sleep_for(std::chrono::milliseconds(gap));
                if (shot.empty() || screen->screenshot(w, width, height) != shot) return false;
            }
            return true;
        },
        rest);
    // Some heaps never come to rest: the rod, the walls and circle 0 held on the pointer keep
    // them rocking by a few pixels for ever. Then the screenshot is taken just before the close.
    if (!settled) shot = screen->screenshot(w, width, height);
    ASSERT_FALSE(shot.empty()) << "no screenshot";
    ASSERT_TRUE(screen->close(w));
    auto status = t->wait(patience);
    ASSERT_TRUE(status.has_value()) << "still running after the close request";
    EXPECT_EQ(describe(*status), "exit status 0") << t->err();
    EXPECT_EQ(t->err(), "");

    std::string text = slurp(scratch / "s.txt");
    FileShape shape = shapeof(text);
    EXPECT_TRUE(shape.whole) << text;
    // The toy names the scene of this system's C library, which the recorder here places too.
    EXPECT_EQ(shape.scene, "glibc") << text;
    // Four seconds and more of frames; a line for the pointer's moves between the reads of a
    // frame shows the long form was needed.
    EXPECT_GT(shape.lastframe, 300) << text;
    std::string err;
    ASSERT_EQ(recorder({"--pointer", "s.txt", "--png", "last.png"}, &err), 0) << err;
    std::string same = compare(readpng(scratch / "last.png"), shot);
    if (same == "same") return;
    // Which frame the screenshot was, if any, says what went wrong.
    int matched = -1;
    for (int n = shape.lastframe; n > 0 && n > shape.lastframe - 400 && matched < 0; --n) {
        recorder({"--pointer", "s.txt", "--frames", std::to_string(n), "--png", "n.png"});
        if (compare(readpng(scratch / "n.png"), shot) == "same") matched = n - 1;
    }
    // A rocking heap goes on for a few frames between the screenshot and the close.
    if (!settled && matched >= 0 && matched > shape.lastframe - 100) return;
    ADD_FAILURE() << "the replay's last frame, " << shape.lastframe
                  << ", is not the screenshot: " << same << "; the screenshot is frame " << matched
                  << (settled ? "" : "; the heap never came to rest") << "; the file ends\n"
                  << text.substr(text.size() > 300 ? text.size() - 300 : 0);
}

// How many lines of the file start the scene over.
int restartlines(const std::string& text) {
    int n = 0;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) n += line.rfind("RESTART ", 0) == 0;
    return n;
}

// The keys as a player uses them: two restarts, a pause with moves during it, three steps with
// moves between, and the window closed by the window manager while paused, so the picture stands
// still for the screenshot. That screenshot is the recorder's last frame of the file, and the
// last frame --replay shows of it, however the live pointer moves over the replay.
TEST_F(SessionTest, KeysReplayToTheFramesTheWindowShowed) {
    windowmanager();
    Child* t = toy("s.txt");
    ASSERT_NE(w, 0u) << "no window; " << t->err();
    ASSERT_GT(area.y, 0) << "the window manager framed no window";
    std::vector<std::uint32_t> shot = playwithkeys(XK_Right, false);
    ASSERT_FALSE(shot.empty()) << "no screenshot";
    to(400, 300, 500ms);
    EXPECT_EQ(compare(screen->screenshot(w, width, height), shot), "same")
        << "frames ran while paused";
    ASSERT_TRUE(screen->close(w));
    auto status = t->wait(patience);
    ASSERT_TRUE(status.has_value()) << "still running after the close request";
    EXPECT_EQ(describe(*status), "exit status 0") << t->err();
    EXPECT_EQ(t->err(), "");

    std::string text = slurp(scratch / "s.txt");
    EXPECT_EQ(restartlines(text), 2) << text;
    std::string err;
    ASSERT_EQ(recorder({"--pointer", "s.txt", "--png", "last.png"}, &err), 0) << err;
    EXPECT_EQ(compare(readpng(scratch / "last.png"), shot), "same")
        << "the recorder's last frame is not the screenshot; the file ends\n"
        << text.substr(text.size() > 300 ? text.size() - 300 : 0);

    // The same file in the window again, the live pointer moving all the while.
    w = 0;
    Child* replay = launch(TOY, {"--replay", "s.txt"}, Launch(), replaytitles("s.txt"));
    ASSERT_NE(w, 0u) << "no replay window; " << replay->err();
    std::vector<std::uint32_t> last;
    int round = 0;
    bool reached = eventually(
        [&] {
            across(100 + (round++ % 9) * 50);
            last = screen->screenshot(w, width, height);
            return last == shot;
        },
        patience);
    EXPECT_TRUE(reached) << "the replay never showed the screenshot: " << compare(last, shot);
    across(500);
    std::this_thread::sleep_for(500ms);
    EXPECT_EQ(compare(screen->screenshot(w, width, height), shot), "same")
        << "the replay did not hold its last frame";
    // R starts the replay over and Space pauses it there: the picture stands still on an
    // earlier frame; Space again plays on to the same last frame.
    screen->typekey(w, XK_r);
    screen->typekey(w, XK_space);
    ASSERT_TRUE(screen->ping(w, patience));
    std::this_thread::sleep_for(300ms);
    std::vector<std::uint32_t> paused = screen->screenshot(w, width, height);
    EXPECT_NE(paused, shot) << "R did not start the replay over";
    across(350);
    EXPECT_EQ(compare(screen->screenshot(w, width, height), paused), "same")
        << "the replay ran on while paused";
    screen->typekey(w, XK_space);
    EXPECT_TRUE(eventually([&] { return screen->screenshot(w, width, height) == shot; }, patience))
        << "the replay started over never reached its last frame again";
    ASSERT_TRUE(screen->close(w));
    status = replay->wait(patience);
    ASSERT_TRUE(status.has_value()) << "the replay still runs after the close request";
    EXPECT_EQ(describe(*status), "exit status 0") << replay->err();
    EXPECT_EQ(replay->err(), "");
}

// A session shared as a link plays in the window as its file does: the recorder's --link of a
// page's session (its scene, a restart, the pointer moving), given to --replay, ends on the
// recorder's last picture of the file and holds it, its title naming a link, not the fragment.
TEST_F(SessionTest, ALinkReplaysInTheWindowToTheRecordersPicture) {
    scratch.write("s.txt",
                  "SCENE musl\n0 400 300\n40 620 180\n90 300 420 310 420\nRESTART 120\n"
                  "120 150 100\n200 700 500\n260 260 260\n");
    std::string err;
    ASSERT_EQ(recorder({"--pointer", "s.txt", "--png", "last.png"}, &err), 0) << err;
    Child made(RECORDER, {"--link", "s.txt"}, Launch().in(scratch.path));
    auto status = made.wait(patience);
    ASSERT_TRUE(status.has_value());
    std::string link = made.out();
    ASSERT_EQ(shellstatus(*status), 0) << made.err();
    ASSERT_FALSE(link.empty());
    link.pop_back();
    ASSERT_EQ(link.rfind("http://127.0.0.1:8000/#vt1.musl.", 0), 0u) << link;
    std::vector<std::uint32_t> want = readpng(scratch / "last.png");
    Child* replay = launch(TOY, {"--replay", link}, Launch(), replaytitles("a shared link"));
    ASSERT_NE(w, 0u) << "no replay window with a title naming the link; " << replay->err();
    std::vector<std::uint32_t> last;
    int round = 0;
    EXPECT_TRUE(eventually(
        [&] {
            across(100 + (round++ % 9) * 50);
            last = screen->screenshot(w, width, height);
            return last == want;
        },
        patience))
        << "the link's replay never showed the recorder's picture: " << compare(last, want);
    ASSERT_TRUE(screen->close(w));
    auto ended = replay->wait(patience);
    ASSERT_TRUE(ended.has_value());
    EXPECT_EQ(describe(*ended), "exit status 0") << replay->err();
}

// Time in the player's hands, recorded with --record: play, slow to a quarter of the pace, pause
// and step back 30 frames; go on under a moving pointer, speed up to twice the pace; pause and
// close. The file goes back where the window did, and the recorder's last picture of it is the
// window's. --replay reaches it at its end, Home shows the first frame, and End, paused, the
// last again.
TEST_F(SessionTest, GoingBackAndOnReplaysToTheWindowsPicture) {
    windowmanager();
    Child* t = toy("s.txt");
    ASSERT_NE(w, 0u) << "no window; " << t->err();
    across(200);
    screen->typekeys(w, {XK_minus, XK_minus});
    across(330);
    screen->typekey(w, XK_space);
    ASSERT_TRUE(screen->ping(w, patience));
    std::this_thread::sleep_for(200ms);
    std::vector<std::uint32_t> paused = screen->screenshot(w, width, height);
    // Three tens of left arrows, each ten within the key queue's room.
    for (int ten = 0; ten < 3; ++ten) {
        screen->typekeys(w, std::vector<KeySym>(10, XK_Left));
        ASSERT_TRUE(screen->ping(w, patience));
    }
    std::this_thread::sleep_for(300ms);
    std::vector<std::uint32_t> back = screen->screenshot(w, width, height);
    EXPECT_NE(back, paused) << "stepping back 30 frames changed nothing";
    to(600, 150, 300ms);
    EXPECT_EQ(compare(screen->screenshot(w, width, height), back), "same")
        << "frames ran while paused after stepping back";
    screen->typekey(w, XK_space);
    across(450);
    screen->typekeys(w, {XK_equal, XK_equal, XK_equal});
    across(120);
    to(300, 200, 300ms);
    screen->typekey(w, XK_space);
    ASSERT_TRUE(screen->ping(w, patience));
    std::this_thread::sleep_for(500ms);
    std::vector<std::uint32_t> shot = screen->screenshot(w, width, height);
    ASSERT_FALSE(shot.empty()) << "no screenshot";
    ASSERT_TRUE(screen->close(w));
    auto status = t->wait(patience);
    ASSERT_TRUE(status.has_value()) << "still running after the close request";
    EXPECT_EQ(describe(*status), "exit status 0") << t->err();
    EXPECT_EQ(t->err(), "");

    std::string text = slurp(scratch / "s.txt");
    EXPECT_NE(text.find("\nBACK "), std::string::npos) << "no going back in the file";
    std::string err;
    ASSERT_EQ(recorder({"--pointer", "s.txt", "--png", "last.png"}, &err), 0) << err;
    EXPECT_EQ(compare(readpng(scratch / "last.png"), shot), "same")
        << "the recorder's last frame is not the window's; the file ends\n"
        << text.substr(text.size() > 300 ? text.size() - 300 : 0);

    w = 0;
    Child* replay = launch(TOY, {"--replay", "s.txt"}, Launch(), replaytitles("s.txt"));
    ASSERT_NE(w, 0u) << "no replay window; " << replay->err();
    EXPECT_TRUE(eventually([&] { return screen->screenshot(w, width, height) == shot; }, patience))
        << "the replay never reached the window's last picture";
    screen->typekey(w, XK_Home);
    screen->typekey(w, XK_space);
    ASSERT_TRUE(screen->ping(w, patience));
    std::this_thread::sleep_for(300ms);
    std::vector<std::uint32_t> first = screen->screenshot(w, width, height);
    EXPECT_NE(first, shot) << "Home did not go back";
    screen->typekey(w, XK_End);
    ASSERT_TRUE(screen->ping(w, patience));
    EXPECT_TRUE(eventually([&] { return screen->screenshot(w, width, height) == shot; }, 10s))
        << "End, paused, did not show the last picture: "
        << compare(screen->screenshot(w, width, height), shot);
    ASSERT_TRUE(screen->close(w));
    status = replay->wait(patience);
    ASSERT_TRUE(status.has_value()) << "the replay still runs after the close request";
    EXPECT_EQ(describe(*status), "exit status 0") << replay->err();
}

// The same keys in the SDL window (here SDL's own X driver, as SDL_VIDEODRIVER asks; on Wayland
// it is the desktop's window): the recording replays to the paused picture.
TEST_F(SessionTest, KeysWorkInTheSdlWindowToo) {
    windowmanager();
    Launch how;
    how.env = {"SDL_VIDEODRIVER=x11"};
    Child* t = launch(TOY, {"--record", "s.txt"}, how);
    ASSERT_NE(w, 0u) << "no window; " << t->err();
    std::vector<std::uint32_t> shot = playwithkeys(XK_Right, false);
    ASSERT_FALSE(shot.empty()) << "no screenshot";
    ASSERT_TRUE(screen->close(w));
    auto status = t->wait(patience);
    ASSERT_TRUE(status.has_value()) << "still running after the close request";
    EXPECT_EQ(describe(*status), "exit status 0") << t->err();
    std::string text = slurp(scratch / "s.txt");
    EXPECT_EQ(restartlines(text), 2) << text;
    std::string err;
    ASSERT_EQ(recorder({"--pointer", "s.txt", "--png", "last.png"}, &err), 0) << err;
    EXPECT_EQ(compare(readpng(scratch / "last.png"), shot), "same");
}

// Esc closes as the close button does: the recording is written out whole and the toy ends
// with status 0, here while paused, so the file's last frame is the picture it left.
TEST_F(SessionTest, EscClosesAsTheCloseButtonDoes) {
    windowmanager();
    Child* t = toy("s.txt");
    ASSERT_NE(w, 0u) << "no window; " << t->err();
    for (int x = 0; x < width; x += 29) to(x, 250 + x / 8, 8ms);
    screen->typekey(w, XK_space);
    to(500, 100, 300ms);
    ASSERT_TRUE(screen->ping(w, patience));
    std::this_thread::sleep_for(300ms);
    std::vector<std::uint32_t> shot = screen->screenshot(w, width, height);
    ASSERT_FALSE(shot.empty()) << "no screenshot";
    screen->typekey(w, XK_Escape);
    auto status = t->wait(patience);
    ASSERT_TRUE(status.has_value()) << "still running after Esc";
    EXPECT_EQ(describe(*status), "exit status 0") << t->err();
    EXPECT_EQ(t->err(), "");
    std::string err;
    ASSERT_EQ(recorder({"--pointer", "s.txt", "--png", "last.png"}, &err), 0) << err;
    EXPECT_EQ(compare(readpng(scratch / "last.png"), shot), "same");
}

// Esc is never lost, however many keys came before it: paused, a hundred steps and Esc at once
// fill the key queue, and the toy still closes once it has run the steps it kept.
TEST_F(SessionTest, EscAfterAFloodOfStepsStillCloses) {
    windowmanager();
    Child* t = toy("s.txt");
    ASSERT_NE(w, 0u) << "no window; " << t->err();
    screen->typekey(w, XK_space);
    ASSERT_TRUE(screen->ping(w, patience));
    std::vector<KeySym> keys(100, XK_period);
    keys.push_back(XK_Escape);
    screen->typekeys(w, keys);
    auto status = t->wait(20s);
    ASSERT_TRUE(status.has_value()) << "still running 20 s after Esc";
    EXPECT_EQ(describe(*status), "exit status 0") << t->err();
    EXPECT_EQ(t->err(), "");
}

struct Stop {
    const char* name;
    int number;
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
    // The pointer at rest: the file still grows, by a line for the last frame every quarter of
    // a second. Its pace over a second says where it should be when the signal comes.
    to(300, 200, 500ms);
    auto lastframe = [&] { return shapeof(slurp(scratch / "s.txt")).lastframe; };
    auto t1 = std::chrono::steady_clock::now();
    int f1 = lastframe();
    std::this_thread::sleep_for(1s);
    auto t2 = std::chrono::steady_clock::now();
    int f2 = lastframe();
    std::this_thread::sleep_for(1s);
    auto t3 = std::chrono::steady_clock::now();
    t->signal(stop.number);
    auto status = t->wait(patience);
    ASSERT_TRUE(status.has_value()) << "still running after the signal";
    EXPECT_EQ(describe(*status), "signal " + std::to_string(stop.number)) << t->err();
    EXPECT_EQ(t->err(), "");
    double pace = (f2 - f1) / std::chrono::duration<double>(t2 - t1).count();
    EXPECT_GT(pace, 10.0) << "frames a second while the pointer rests";
    // At most half a second lost: a quarter for the writer's period, the rest for a loaded
    // machine's lag between the signal and its delivery.
    double due = f2 + pace * (std::chrono::duration<double>(t3 - t2).count() - 0.5);
    EXPECT_GE(lastframe(), due) << "the file ends early: " << pace << " frames a second";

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
                         testing::Values(Stop{"SIGTERM", SIGTERM}, Stop{"SIGINT", SIGINT},
                                         Stop{"SIGHUP", SIGHUP}, Stop{"SIGKILL", SIGKILL}),
                         [](const testing::TestParamInfo<Stop>& i) { return i.param.name; });

// A recording that cannot be written says so at once and lets the player play on; closing then
// ends the toy with status 1, since 0 would claim a complete recording. The full device is bound
// onto a file of the scratch folder in a mount namespace of the toy's own (and a user namespace
// too when not root), so the case needs no device node and runs for everybody.
TEST_F(SessionTest, FailedWriteSaysSoAndClosingEndsWithOne) {
    std::string script =
        ": >full && mount --bind /dev/full full || exit 77; exec \"$0\" --record full";
    std::vector<std::string> args = {"--mount", "/bin/sh", "-c", script, TOY};
    if (geteuid() != 0) args.insert(args.begin(), {"--user", "--map-root-user"});
    Launch how;
    Child* t = launch("unshare", args, how);
    if (!w) {
        auto ended = t->wait(0ms);
        ASSERT_FALSE(ended && shellstatus(*ended) == 77)
            << "no mount namespace of our own for the full device: " << t->err();
    }
    ASSERT_NE(w, 0u) << "no window; " << t->err();
    const std::string said =
        "verlet-toy: cannot write full: No space left on device; the recording stopped\n";
    EXPECT_TRUE(eventually([&] { return t->err() == said; }, patience)) << t->err();
    playsonthenendswithone(t, said);
}

// A disk that fills up mid-line: the file goes back to its last whole line, so it still
// replays. The toy runs in a mount namespace of its own on a 4 KB tmpfs, and a copy of what
// it left is taken before the namespace goes.
TEST_F(SessionTest, FullDiskLeavesOnlyWholeLines) {
    fs::create_directory(scratch / "small");
    std::string script =
        "mount -t tmpfs -o size=4k tmpfs small || exit 77; \"$0\" --record "
        "small/s.txt; status=$?; cp small/s.txt left.txt; exit $status";
    std::vector<std::string> args = {"--mount", "/bin/sh", "-c", script, TOY};
    if (geteuid() != 0) args.insert(args.begin(), {"--user", "--map-root-user"});
    Launch how;
    how.env = server.environment();
    how.dir = scratch.path;
    children.push_back(std::make_unique<Child>("unshare", args, how));
    Child* t = children.back().get();
    eventually([&] { return (w = screen->find(windowtitle)) != 0 || t->wait(0ms).has_value(); },
               patience);
    if (auto ended = t->wait(0ms); ended && shellstatus(*ended) == 77)
        GTEST_SKIP() << "no tmpfs of our own here: " << t->err();
    ASSERT_NE(w, 0u) << "no window; " << t->err();
    area = screen->geometry(w);
    // A new place every frame or so: about fifteen bytes a frame fill 4 KB in a few seconds.
    const std::string said =
        "verlet-toy: cannot write small/s.txt: No space left on device; the recording stopped\n";
    for (int i = 0; i < 3000 && t->err().empty(); ++i)
        to(100 + (i * 37) % 600, 100 + (i * 53) % 400, 3ms);
    EXPECT_EQ(t->err(), said);
    ASSERT_TRUE(screen->close(w));
    auto status = t->wait(patience);
    ASSERT_TRUE(status.has_value()) << "still running after the close request";
    EXPECT_EQ(describe(*status), "exit status 1") << t->err();
    std::string text = slurp(scratch / "left.txt");
    FileShape shape = shapeof(text);
    EXPECT_TRUE(shape.whole) << text.substr(text.size() > 200 ? text.size() - 200 : 0);
    EXPECT_GT(text.size(), 3000u);
    EXPECT_LE(text.size(), 4096u);
    std::string err;
    EXPECT_EQ(recorder({"--pointer", "left.txt", "--png", "last.png"}, &err), 0) << err;
}

// A file size limit (ulimit -f) is a failed write like a full disk, not the end of the toy: one
// line naming the file, the file back to its last whole line, the toy playing on, and closing
// it then ends it with status 1.
TEST_F(SessionTest, FileSizeLimitSaysSoAndLeavesWholeLines) {
    Child* t = launch("/bin/bash", {"-c", "ulimit -f 2; exec \"$0\" --record s.txt", TOY}, {});
    ASSERT_NE(w, 0u) << "no window; " << t->err();
    const std::string said =
        "verlet-toy: cannot write s.txt: File too large; the recording stopped\n";
    for (int i = 0; i < 3000 && t->err().empty() && !t->wait(0ms); ++i)
        to(100 + (i * 37) % 600, 100 + (i * 53) % 400, 3ms);
    EXPECT_EQ(t->err(), said);
    playsonthenendswithone(t, said);
    std::string text = slurp(scratch / "s.txt");
    FileShape shape = shapeof(text);
    EXPECT_TRUE(shape.whole) << text.substr(text.size() > 200 ? text.size() - 200 : 0);
    EXPECT_GT(text.size(), 1500u);
    EXPECT_LE(text.size(), 2048u);
    std::string err;
    EXPECT_EQ(recorder({"--pointer", "s.txt", "--png", "last.png"}, &err), 0) << err;
}

// Started with standard output and error closed, the toy gives neither descriptor to its
// recording or to its display: a failed write's line goes nowhere rather than into the X
// connection, and the window still plays, answers and closes on Esc (status 1, the recording
// having failed). The full device is bound onto a file of the scratch folder as above.
TEST_F(SessionTest, ClosedStandardDescriptorsReachNeitherFileNorDisplay) {
    std::string script =
        ": >full && mount --bind /dev/full full || exit 77; exec \"$0\" --record full >&- 2>&-";
    std::vector<std::string> args = {"--mount", "/bin/sh", "-c", script, TOY};
    if (geteuid() != 0) args.insert(args.begin(), {"--user", "--map-root-user"});
    Child* t = launch("unshare", args, {});
    if (!w) {
        auto ended = t->wait(0ms);
        ASSERT_FALSE(ended && shellstatus(*ended) == 77)
            << "no mount namespace of our own for the full device: " << t->err();
    }
    ASSERT_NE(w, 0u) << "no window; " << t->err();
    // The writer's first write, the scene line, fails as soon as the window is up.
    std::this_thread::sleep_for(1s);
    for (int x = 0; x < width; x += 50) to(x, 300, 10ms);
    auto ended = t->wait(0ms);
    ASSERT_FALSE(ended.has_value()) << describe(*ended);
    EXPECT_TRUE(screen->ping(w, patience));
    screen->typekey(w, XK_Escape);
    auto status = t->wait(patience);
    ASSERT_TRUE(status.has_value()) << "still running after Esc";
    EXPECT_EQ(describe(*status), "exit status 1");
}

// Started with standard error closed, the toy that loses its display ends with status 1 and
// leaves its recording a pointer file and nothing else: the lost display's line is not written
// into it. The display is a server of the test's own, which nothing else uses.
TEST(SessionDisplayLost, ClosedStandardErrorLeavesTheRecordingClean) {
    constexpr std::chrono::seconds patience{60};
    TempDir dir;
    XServer server;
    ASSERT_TRUE(server.ok()) << "Xvfb did not start";
    Launch how;
    how.env = server.environment();
    how.dir = dir.path;
    Child t("/bin/sh", {"-c", "exec \"$0\" --record lost.txt 2>&-", TOY}, how);
    // The file reaches the session's last frame every quarter of a second, pointer or not.
    EXPECT_TRUE(
        eventually([&] { return shapeof(slurp(dir / "lost.txt")).lastframe > 50; }, patience))
        << slurp(dir / "lost.txt");
    server.signal(SIGKILL);
    auto status = t.wait(patience);
    ASSERT_TRUE(status.has_value()) << "still running without its display";
    EXPECT_EQ(describe(*status), "exit status 1");
    std::string text = slurp(dir / "lost.txt");
    EXPECT_EQ(text.find("Error"), std::string::npos) << text;
    EXPECT_TRUE(shapeof(text).whole) << text;
    Child r(RECORDER, {"--pointer", "lost.txt", "--png", "last.png"}, Launch().in(dir.path));
    auto replayed = r.wait(patience);
    ASSERT_TRUE(replayed.has_value());
    EXPECT_EQ(describe(*replayed), "exit status 0") << r.err();
}

struct FileKind {
    const char* name;
    // Made in the scratch folder before the toy starts.
    std::function<void(const TempDir&)> make;
    const char* given;       // the --record argument
    const char* stdoutname;  // standard output on this file of the folder, if any
    const char* written;     // where the recording ends up
};

void PrintTo(const FileKind& k, std::ostream* os) {
    *os << k.name;
}

class SessionFile : public SessionTest, public testing::WithParamInterface<FileKind> {};

// The recording goes where the recorder's rules say, written as the session goes: a new file,
// an old one emptied, the file a link names (the link staying a link), standard output.
TEST_P(SessionFile, GoesWhereThePathLeads) {
    const FileKind& k = GetParam();
    if (k.make) k.make(scratch);
    Child* t = toy(k.given, k.stdoutname ? scratch / k.stdoutname : "");
    ASSERT_NE(w, 0u) << "no window; " << t->err();
    for (int x = 0; x < width; x += 50) to(x, x * 3 / 4, 10ms);
    // Some frames with the pointer at rest too, however slow the machine.
    EXPECT_TRUE(
        eventually([&] { return shapeof(slurp(scratch / k.written)).lastframe > 50; }, patience));
    ASSERT_TRUE(screen->close(w));
    auto status = t->wait(patience);
    ASSERT_TRUE(status.has_value()) << "still running after the close request";
    EXPECT_EQ(describe(*status), "exit status 0") << t->err();
    EXPECT_EQ(t->err(), "");
    std::string text = slurp(scratch / k.written);
    FileShape shape = shapeof(text);
    EXPECT_TRUE(shape.whole) << text;
    EXPECT_GT(shape.lastframe, 50) << text;
    EXPECT_EQ(text.rfind("SCENE glibc\n0 ", 0), 0u)
        << "the scene, then frame 0, begin the file: " << text;
    std::string err;
    EXPECT_EQ(recorder({"--pointer", k.written, "--png", "last.png"}, &err), 0) << err;
    if (std::string(k.name) == "symlink") {
        EXPECT_TRUE(fs::is_symlink(scratch / "link.txt"));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, SessionFile,
    testing::Values(
        FileKind{"new", nullptr, "s.txt", nullptr, "s.txt"},
        // Far longer than the session's lines: nothing of it may stay behind them.
        FileKind{"old_file_emptied",
                 [](const TempDir& d) { std::ofstream(d / "s.txt") << std::string(100000, '#'); },
                 "s.txt", nullptr, "s.txt"},
        FileKind{"symlink",
                 [](const TempDir& d) { fs::create_symlink("real.txt", d / "link.txt"); },
                 "link.txt", nullptr, "real.txt"},
        FileKind{"stdout", nullptr, "-", "out.txt", "out.txt"},
        FileKind{"dev_stdout", nullptr, "/dev/stdout", "out.txt", "out.txt"}),
    [](const testing::TestParamInfo<FileKind>& i) { return i.param.name; });

// ---- Readers that stop, never come or go away; other programs ----------------------------

// How soon a toy whose recording is stuck must end after the close or the signal: it gives its
// writer half a second, and a loaded machine takes its time to deliver the request and the exit.
// A stuck toy never ends at all.
constexpr auto promptly = 5s;

// A pipe already full whose reader never reads, as when `verlet-toy --record - | less` sits on a
// screenful: the toy's first write to it blocks for good.
struct StuckPipe {
    int ends[2] = {-1, -1};
    StuckPipe() {
        if (pipe2(ends, O_CLOEXEC) != 0) return;
        fcntl(ends[1], F_SETPIPE_SZ, 4096);
        fcntl(ends[1], F_SETFL, O_NONBLOCK);
        while (write(ends[1], "#", 1) == 1) {
        }
        // The toy gets the pipe as it would from a shell, with blocking writes.
        fcntl(ends[1], F_SETFL, 0);
    }
    ~StuckPipe() {
        for (int fd : ends)
            if (fd >= 0) close(fd);
    }
};

struct Stuck {
    const char* name;
    bool fifo;   // a FIFO nobody opens, else standard output on a full pipe
    int signal;  // 0: the window is closed
    const char* status;
    const char* said;
};

void PrintTo(const Stuck& c, std::ostream* os) {
    *os << c.name;
}

class SessionStuck : public SessionTest, public testing::WithParamInterface<Stuck> {};

// A recording that cannot go anywhere never holds the toy: a close or a signal ends it at once,
// with one line saying what was lost, and a close with status 1 since not all was written.
TEST_P(SessionStuck, EndsPromptlyAndSaysWhatWasLost) {
    const Stuck& c = GetParam();
    StuckPipe stuck;
    ASSERT_GE(stuck.ends[1], 0) << std::strerror(errno);
    Launch how;
    if (c.fifo) {
        ASSERT_EQ(mkfifo((scratch / "p").c_str(), 0600), 0) << std::strerror(errno);
    } else {
        how.stdoutfd = stuck.ends[1];
    }
    Child* t = launch(TOY, {"--record", c.fifo ? "p" : "-"}, how);
    ASSERT_NE(w, 0u) << "no window; " << t->err();
    for (int x = 0; x < width; x += 50) to(x, x * 3 / 4, 10ms);
    // Still playing meanwhile.
    EXPECT_TRUE(screen->ping(w, patience));
    if (c.signal)
        t->signal(c.signal);
    else
        ASSERT_TRUE(screen->close(w));
    auto status = t->wait(promptly);
    ASSERT_TRUE(status.has_value()) << "still running " << promptly.count() << " s after the "
                                    << (c.signal ? "signal" : "close request");
    EXPECT_EQ(describe(*status), c.status) << t->err();
    EXPECT_EQ(t->err(), c.said);
}

const char* const pipelost =
    "verlet-toy: cannot write standard output: it took nothing more for half a second; the end "
    "of the recording is lost\n";
const char* const fifolost =
    "verlet-toy: cannot write p: nothing opened it for reading; the recording is lost\n";

INSTANTIATE_TEST_SUITE_P(
    Readers, SessionStuck,
    testing::Values(Stuck{"full_pipe_closed", false, 0, "exit status 1", pipelost},
                    Stuck{"full_pipe_SIGTERM", false, SIGTERM, "signal 15", pipelost},
                    Stuck{"unread_fifo_closed", true, 0, "exit status 1", fifolost},
                    Stuck{"unread_fifo_SIGTERM", true, SIGTERM, "signal 15", fifolost}),
    [](const testing::TestParamInfo<Stuck>& i) { return i.param.name; });

// A FIFO whose reader comes once the window is up gets the whole session, from the scene line
// and frame 0 on: nothing played before the reader came is lost.
TEST_F(SessionTest, FifoGetsTheWholeSessionOnceItsReaderComes) {
    ASSERT_EQ(mkfifo((scratch / "p").c_str(), 0600), 0) << std::strerror(errno);
    Child* t = toy("p");
    ASSERT_NE(w, 0u) << "no window; " << t->err();
    for (int x = 0; x < width; x += 50) to(x, 300, 10ms);
    int fd = open((scratch / "p").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(fd, 0) << std::strerror(errno);
    for (int x = 0; x < width; x += 50) to(x, 100, 10ms);
    std::this_thread::sleep_for(500ms);
    ASSERT_TRUE(screen->close(w));
    auto status = t->wait(patience);
    ASSERT_TRUE(status.has_value()) << "still running after the close request";
    EXPECT_EQ(describe(*status), "exit status 0") << t->err();
    EXPECT_EQ(t->err(), "");
    std::string text;
    char buffer[4096];
    for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;) text.append(buffer, n);
    close(fd);
    FileShape shape = shapeof(text);
    EXPECT_TRUE(shape.whole) << text;
    EXPECT_EQ(text.rfind("SCENE glibc\n0 ", 0), 0u) << text;
    EXPECT_GT(shape.lastframe, 50) << text;
    scratch.write("s.txt", text);
    std::string err;
    EXPECT_EQ(recorder({"--pointer", "s.txt", "--png", "last.png"}, &err), 0) << err;
}

// A reader that went away (`verlet-toy --record - | head -c 40`): one line, the toy plays on,
// and closing then ends it with status 1.
TEST_F(SessionTest, ClosedPipeSaysSoAndPlaysOn) {
    int ends[2];
    ASSERT_EQ(pipe2(ends, O_CLOEXEC), 0) << std::strerror(errno);
    close(ends[0]);
    Launch how;
    how.stdoutfd = ends[1];
    Child* t = launch(TOY, {"--record", "-"}, how);
    close(ends[1]);
    ASSERT_NE(w, 0u) << "no window; " << t->err();
    const std::string said =
        "verlet-toy: cannot write standard output: Broken pipe; the recording stopped\n";
    EXPECT_TRUE(eventually([&] { return t->err() == said || t->wait(0ms); }, patience)) << t->err();
    playsonthenendswithone(t, said);
}

// Started with hang-ups and interrupts ignored (nohup, a background job), the toy keeps them
// ignored while it records, as it does without --record.
TEST_F(SessionTest, SignalsItsParentIgnoredStayIgnored) {
    Child* t = launch("/bin/sh", {"-c", "trap '' HUP INT; exec \"$0\" --record s.txt", TOY}, {});
    ASSERT_NE(w, 0u) << "no window; " << t->err();
    for (int x = 0; x < width; x += 50) to(x, 300, 10ms);
    for (int number : {SIGHUP, SIGINT}) {
        t->signal(number);
        auto ended = t->wait(1s);
        ASSERT_FALSE(ended.has_value()) << strsignal(number) << " ended it: " << describe(*ended);
    }
    EXPECT_TRUE(screen->ping(w, patience));
    ASSERT_TRUE(screen->close(w));
    auto status = t->wait(patience);
    ASSERT_TRUE(status.has_value()) << "still running after the close request";
    EXPECT_EQ(describe(*status), "exit status 0") << t->err();
    EXPECT_EQ(t->err(), "");
    std::string err;
    EXPECT_EQ(recorder({"--pointer", "s.txt", "--png", "last.png"}, &err), 0) << err;
}

// A second toy recording into the file the first one records into is refused before its window
// opens, and the first one's recording stays whole.
TEST_F(SessionTest, SecondToyIntoTheSameFileIsRefused) {
    Child* first = toy("s.txt");
    ASSERT_NE(w, 0u) << "no window; " << first->err();
    for (int x = 0; x < width; x += 50) to(x, 300, 10ms);
    Launch how;
    how.env = server.environment();
    how.dir = scratch.path;
    Child second(TOY, {"--record", "s.txt"}, how);
    auto refused = second.wait(20s);
    ASSERT_TRUE(refused.has_value()) << "the second toy runs";
    EXPECT_EQ(describe(*refused), "exit status 2");
    EXPECT_EQ(second.err(),
              "verlet-toy: cannot write s.txt: another program is writing it (it is locked)\n");
    for (int x = 0; x < width; x += 50) to(x, 100, 10ms);
    ASSERT_TRUE(screen->close(w));
    auto status = first->wait(patience);
    ASSERT_TRUE(status.has_value()) << "still running after the close request";
    EXPECT_EQ(describe(*status), "exit status 0") << first->err();
    std::string err;
    EXPECT_EQ(recorder({"--pointer", "s.txt", "--png", "last.png"}, &err), 0) << err;
}

// The recorder never replaces the file a toy is recording into: it is refused before the run,
// in one line with status 2, and the toy's session goes on into it, whole.
TEST_F(SessionTest, RecorderRefusesTheFileALiveToyRecordsInto) {
    Child* t = toy("live.txt");
    ASSERT_NE(w, 0u) << "no window; " << t->err();
    for (int x = 0; x < width; x += 50) to(x, 300, 10ms);
    std::string err;
    EXPECT_EQ(recorder({"--frames", "5", "--trace", "live.txt"}, &err), 2);
    EXPECT_EQ(err,
              "verlet-toy-record: cannot write live.txt: another program is writing it (it is "
              "locked)\n");
    for (int x = 0; x < width; x += 50) to(x, 100, 10ms);
    ASSERT_TRUE(screen->close(w));
    auto status = t->wait(patience);
    ASSERT_TRUE(status.has_value()) << "still running after the close request";
    EXPECT_EQ(describe(*status), "exit status 0") << t->err();
    EXPECT_EQ(t->err(), "");
    std::string text = slurp(scratch / "live.txt");
    EXPECT_EQ(text.rfind("SCENE glibc\n0 ", 0), 0u) << text.substr(0, 200);
    EXPECT_TRUE(shapeof(text).whole);
    EXPECT_EQ(recorder({"--pointer", "live.txt", "--png", "last.png"}, &err), 0) << err;
}

// A toy killed as soon as its window shows leaves a file that names its scene, never an empty
// one; the recorder replays it, or with no frame in it yet refuses it, rather than invent six
// seconds that were never played.
TEST_F(SessionTest, KilledAtOnceLeavesTheSceneLine) {
    Child* t = toy("s.txt");
    ASSERT_NE(w, 0u) << "no window; " << t->err();
    t->signal(SIGKILL);
    ASSERT_TRUE(t->wait(patience).has_value());
    std::string text = slurp(scratch / "s.txt");
    EXPECT_EQ(text.rfind("SCENE glibc\n", 0), 0u) << "'" << text << "'";
    FileShape shape = shapeof(text);
    EXPECT_TRUE(shape.whole) << text;
    std::string err;
    int replayed = recorder({"--pointer", "s.txt", "--png", "last.png"}, &err);
    if (shape.lastframe >= 0) {
        EXPECT_EQ(replayed, 0) << err;
    } else {
        EXPECT_EQ(replayed, 2);
        EXPECT_EQ(err, "verlet-toy-record: s.txt names no frame: nothing was recorded in it\n");
    }
}

}  // namespace
