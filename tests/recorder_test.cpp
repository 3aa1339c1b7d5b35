// The recorder, run as a program and through its library: trace, pointer paths, command line
// (the parsers called directly, the program for exit statuses, outputs and files), output files
// by kind of path, signals and memory, GIF and PNG, each checked against stored or hand-worked
// figures. Device nodes and FIFOs are made in scratch folders, never taken from /dev.

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <gif_lib.h>
#include <png.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/run.h"
#include "app/scene.h"
#include "kit/graphics.h"
#include "kit/headless.h"
#include "shared/pointerfile.h"
#include "tests/child.h"
#include "tests/determinism/expected.h"
#include "tests/fresh_process.h"
#include "tests/gif_frames.h"
#include "tests/pngpixels.h"
#include "tests/pointertext.h"
#include "tests/tempdir.h"
#include "tools/record/gifwriter.h"
#include "tools/record/growingsession.h"
#include "tools/record/progress.h"
#include "tools/record/recorderoptions.h"
#include "tools/record/tour.h"

namespace fs = std::filesystem;

namespace {

struct Result {
    int status;  // the exit status, or 128 + the signal that ended it
    std::string out;
    std::string err;
};

// Files outside every test's folder, for what a helper process of the test keeps.
const TempDir& capture() {
    static TempDir dir;
    return dir;
}

// The real recorder, started in `dir`; Child keeps both outputs in files outside the folder, so
// the folder holds exactly what the recorder left, and starts it with signals at their default
// actions, whatever the test runner was started with.
std::unique_ptr<Child> start(const std::vector<std::string>& args, const Launch& how) {
    auto child = std::make_unique<Child>(RECORDER, args, how);
    EXPECT_TRUE(child->started()) << RECORDER;
    return child;
}

Result finish(Child& child) {
    std::optional<int> status = child.wait(std::chrono::minutes(2));
    EXPECT_TRUE(status.has_value()) << "the recorder still runs";
    return Result{status ? shellstatus(*status) : -1, child.out(), child.err()};
}

Result record(const std::vector<std::string>& args, const Launch& how) {
    return finish(*start(args, how));
}

Result record(const std::vector<std::string>& args, const std::string& dir) {
    return record(args, Launch().in(dir));
}

std::string joined(const std::vector<std::string>& args) {
    std::string s;
    for (const std::string& a : args) s += (s.empty() ? "'" : " '") + a + "'";
    return s;
}

struct Row {
    int frame;
    int circle;
    double x;
    double y;
};

// Parses the trace strictly: the header, then four fields a row with nothing left over.
std::vector<Row> readtrace(const std::string& text) {
    std::vector<Row> rows;
    std::istringstream in(text);
    std::string line;
    std::getline(in, line);
    EXPECT_EQ(line, "frame,circle,x,y");
    while (std::getline(in, line)) {
        Row r;
        const char* p = line.c_str();
        char* end;
        r.frame = static_cast<int>(std::strtol(p, &end, 10));
        EXPECT_EQ(*end, ',') << line;
        r.circle = static_cast<int>(std::strtol(end + 1, &end, 10));
        EXPECT_EQ(*end, ',') << line;
        r.x = std::strtod(end + 1, &end);
        EXPECT_EQ(*end, ',') << line;
        r.y = std::strtod(end + 1, &end);
        EXPECT_EQ(*end, '\0') << line;
        rows.push_back(r);
    }
    return rows;
}

// ---- Trace -------------------------------------------------------------------------------

// The first frame of the built-in run's trace, as the program wrote it when its trace also matched
// frame() run in a test bit for bit: circles that have not met anything yet sit where place()
// put them, whole numbers; the rest were pushed apart in the first frame.
const std::string firstframe =
    "frame,circle,x,y\n"
    "0,0,413,55\n"
    "0,1,306.78392761872442,57.623203805968885\n"
    "0,2,63,65\n"
    "0,3,776,70\n"
    "0,4,739,75\n"
    "0,5,12,80\n"
    "0,6,681.64803267416335,79.39446611411374\n"
    "0,7,604.47886068822481,83.612317586041613\n"
    "0,8,365.01300338969304,81.23672770534543\n"
    "0,9,757.88875031307816,93.555831835311622\n"
    "0,10,391.77868161471076,114.79880146791888\n"
    "0,11,610.24992775989597,120.06579364422397\n"
    "0,12,322.27375147806583,116.3371292890113\n"
    "0,13,12,120\n"
    "0,14,137,125\n"
    "0,15,263.15063589880594,135.00413773175549\n"
    "0,16,232,135\n"
    "0,17,636.73442856463771,148.37159082030905\n"
    "0,18,683,145\n"
    "0,19,461,150\n";

struct TraceCase {
    const char* name;
    const char* pointerfile;  // nullptr: the built-in path
    std::uint64_t stored;     // from tests/determinism/expected.h
};

void PrintTo(const TraceCase& c, std::ostream* os) {
    *os << c.name;
}

class RecorderTrace : public testing::TestWithParam<TraceCase> {};

// The recorder's trace has a row for every circle in every frame, in order, and reads back to
// the stored positions bit for bit; the built-in run starts with the stored first frame.
TEST_P(RecorderTrace, ReadsBackToTheStoredPositions) {
    const TraceCase& c = GetParam();
    const int frames = 150;
    TempDir dir;
    std::vector<std::string> args = {"--frames", std::to_string(frames), "--trace", "t.csv"};
    if (c.pointerfile) {
        dir.write("p.txt", c.pointerfile);
        args.insert(args.end(), {"--pointer", "p.txt"});
    }
    Result r = record(args, dir.path);
    ASSERT_EQ(r.status, 0) << r.err;
    std::string text = slurp(dir / "t.csv");
    std::vector<Row> rows = readtrace(text);
    ASSERT_EQ(rows.size(), static_cast<std::size_t>(frames * size));
    for (std::size_t i = 0; i < rows.size(); ++i)
        ASSERT_TRUE(rows[i].frame == static_cast<int>(i) / size &&
                    rows[i].circle == static_cast<int>(i) % size)
            << "row " << i + 1 << " is frame " << rows[i].frame << " circle " << rows[i].circle;
    if (!c.pointerfile) {
        EXPECT_EQ(text.substr(0, firstframe.size()), firstframe);
    }

    Fnv hash;
    for (const Row& row : rows) hash.add(Vector(row.x, row.y));
    EXPECT_EQ(hash.value(), c.stored) << std::hex << "the trace hashes to 0x" << hash.value();
}

INSTANTIATE_TEST_SUITE_P(Paths, RecorderTrace,
                         testing::Values(TraceCase{"builtin", nullptr, expectedtracebuiltin},
                                         TraceCase{"file",
                                                   "# corner, then across\n"
                                                   "0 10 10\n"
                                                   "40 790 590\n"
                                                   "90 400 300\n",
                                                   expectedtracefile}),
                         [](const testing::TestParamInfo<TraceCase>& i) { return i.param.name; });

// ---- Pointer paths -----------------------------------------------------------------------

struct PathCase {
    const char* name;
    const char* text;
    // Where the pointer is in frames 0 to 5, and in frame 1000.
    std::vector<std::pair<int, int>> pointer;
};

void PrintTo(const PathCase& c, std::ostream* os) {
    *os << c.name;
}

class RecorderPointerPathValid : public testing::TestWithParam<PathCase> {};

TEST_P(RecorderPointerPathValid, GivesThePointerOfEachFrame) {
    const PathCase& c = GetParam();
    PointerPath path;
    std::string error;
    ASSERT_TRUE(parsepointerpath(c.text, path, error)) << error;
    ASSERT_EQ(c.pointer.size(), 7u);
    for (int i = 0; i < 7; ++i) {
        int f = i < 6 ? i : 1000;
        Pointer p = pointerat(path, f);
        EXPECT_EQ(std::make_pair(p.x, p.y), c.pointer[i]) << "frame " << f;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Files, RecorderPointerPathValid,
    testing::Values(
        PathCase{"empty", "", {{0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}}},
        PathCase{"comments_only",
                 "# nothing\n\n   \n\t# still nothing\n",
                 {{0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}}},
        PathCase{"unmoved_before_first",
                 "3 10 20\n",
                 {{0, 0}, {0, 0}, {0, 0}, {10, 20}, {10, 20}, {10, 20}, {10, 20}}},
        PathCase{"steps_and_trailing_comment",
                 "0 1 2\n2 5 6 # to the right\n5 799 599",
                 {{1, 2}, {1, 2}, {5, 6}, {5, 6}, {5, 6}, {799, 599}, {799, 599}}},
        PathCase{"same_frame_last_wins",
                 "1 7 7\n1 8 9\n",
                 {{0, 0}, {8, 9}, {8, 9}, {8, 9}, {8, 9}, {8, 9}, {8, 9}}},
        // Windows' Notepad starts a file with a byte order mark.
        PathCase{"byte_order_mark",
                 "\xef\xbb\xbf"
                 "0 3 4\r\n",
                 {{3, 4}, {3, 4}, {3, 4}, {3, 4}, {3, 4}, {3, 4}, {3, 4}}},
        PathCase{"byte_order_mark_before_scene",
                 "\xef\xbb\xbf"
                 "SCENE musl\n2 3 4\n",
                 {{0, 0}, {0, 0}, {3, 4}, {3, 4}, {3, 4}, {3, 4}, {3, 4}}},
        PathCase{"tabs_and_crlf",
                 "\t0\t0   599\r\n\r\n4 400 300\r\n",
                 {{0, 599}, {0, 599}, {0, 599}, {0, 599}, {400, 300}, {400, 300}, {400, 300}}},
        PathCase{"scene_first",
                 "# played in the page\n SCENE\tmusl # its rand\n2 5 6\n",
                 {{0, 0}, {0, 0}, {5, 6}, {5, 6}, {5, 6}, {5, 6}, {5, 6}}}),
    [](const testing::TestParamInfo<PathCase>& i) { return i.param.name; });

struct BadPathCase {
    const char* name;
    const char* text;
    const char* error;
};

void PrintTo(const BadPathCase& c, std::ostream* os) {
    *os << c.name;
}

class RecorderPointerPathInvalid : public testing::TestWithParam<BadPathCase> {};

TEST_P(RecorderPointerPathInvalid, NamesTheLineAndTheFault) {
    const BadPathCase& c = GetParam();
    PointerPath path;
    std::string error;
    EXPECT_FALSE(parsepointerpath(c.text, path, error));
    EXPECT_EQ(error, c.error);
}

INSTANTIATE_TEST_SUITE_P(
    Files, RecorderPointerPathInvalid,
    testing::Values(
        BadPathCase{"two_words", "1 2\n",
                    "line 1: expected FRAME X Y or FRAME X Y X2 Y2, three or five integers, but "
                    "found 2 words"},
        BadPathCase{"four_words", "\n# x\n1 2 3 4\n",
                    "line 3: expected FRAME X Y or FRAME X Y X2 Y2, three or five integers, but "
                    "found 4 words"},
        BadPathCase{"six_words", "0 1 2 3 4 5",
                    "line 1: expected FRAME X Y or FRAME X Y X2 Y2, three or five integers, but "
                    "found 6 words"},
        BadPathCase{"x2_not_int", "0 1 2 x 4", "line 1: X2 'x' is not an integer"},
        BadPathCase{"x2_right_of_window", "0 1 2 800 4",
                    "line 1: X2 800 is outside the window (0..799)"},
        BadPathCase{"y2_below_window", "0 1 2 3 600",
                    "line 1: Y2 600 is outside the window (0..599)"},
        BadPathCase{"y2_overflow", "0 1 2 3 -99999999999",
                    "line 1: Y2 -99999999999 is outside the window (0..599)"},
        BadPathCase{"long_form_frame_goes_back", "5 1 2 3 4\n4 1 2 3 4",
                    "line 2: FRAME 4 comes after FRAME 5 on line 1; frames must not decrease"},
        BadPathCase{"frame_not_int", "0 1 2\nx 1 2\n", "line 2: FRAME 'x' is not an integer"},
        BadPathCase{"x_fraction", "0 1.5 2", "line 1: X '1.5' is not an integer"},
        BadPathCase{"y_plus_sign", "0 1 +2", "line 1: Y '+2' is not an integer"},
        BadPathCase{"y_overflow", "0 1 99999999999",
                    "line 1: Y 99999999999 is outside the window (0..599)"},
        BadPathCase{"frame_overflow", "99999999999 1 1",
                    "line 1: FRAME 99999999999 is out of range (0..2147483647)"},
        BadPathCase{"control_characters", "0 1 \x1b[2J\x01",
                    "line 1: Y '\\x1b[2J\\x01' is not an integer"},
        // What a terminal would act on or hide is shown escaped: C1 controls as raw bytes and
        // as UTF-8, bidirectional formatting characters, a byte order mark past the start.
        BadPathCase{"c1_raw_byte",
                    "0 1 \x9b"
                    "2J",
                    "line 1: Y '\\x9b2J' is not an integer"},
        BadPathCase{"c1_utf8",
                    "0 1 \xc2\x9b"
                    "2J",
                    "line 1: Y '\\u009b2J' is not an integer"},
        BadPathCase{"c1_utf8_next_line",
                    "0 \xc2\x85"
                    "1 2",
                    "line 1: X '\\u00851' is not an integer"},
        BadPathCase{"right_to_left_override",
                    "0 1 \xe2\x80\xae"
                    "21",
                    "line 1: Y '\\u202e21' is not an integer"},
        BadPathCase{"bidi_marks_and_isolates",
                    "0 \xe2\x80\x8e\xe2\x80\x8f\xd8\x9c\xe2\x81\xa6\xe2\x81\xa9"
                    "1 2",
                    "line 1: X '\\u200e\\u200f\\u061c\\u2066\\u20691' is not an integer"},
        BadPathCase{"byte_order_mark_past_the_start",
                    "0 1 2\n\xef\xbb\xbf"
                    "1 1 2",
                    "line 2: FRAME '\\ufeff1' is not an integer"},
        BadPathCase{"stray_and_cut_utf8", "0 1 \xe9t\xe2\x80",
                    "line 1: Y '\\xe9t\\xe2\\x80' is not an integer"},
        BadPathCase{"printable_utf8_kept", "0 1 \xc3\xa9",
                    "line 1: Y '\xc3\xa9' is not an integer"},
        BadPathCase{"glued_comment", "0 1 2#x\n1 1 2x", "line 2: Y '2x' is not an integer"},
        BadPathCase{"negative_frame", "-1 0 0",
                    "line 1: FRAME -1 is negative; frames count from 0"},
        BadPathCase{"frame_goes_back", "0 1 2\n5 1 2\n\n4 1 2\n",
                    "line 4: FRAME 4 comes after FRAME 5 on line 2; frames must not decrease"},
        BadPathCase{"x_right_of_window", "0 800 0", "line 1: X 800 is outside the window (0..799)"},
        BadPathCase{"x_left_of_window", "0 -1 0", "line 1: X -1 is outside the window (0..799)"},
        BadPathCase{"y_below_window", "0 0 600", "line 1: Y 600 is outside the window (0..599)"},
        BadPathCase{"y_above_window", "0 0 -5", "line 1: Y -5 is outside the window (0..599)"},
        BadPathCase{"scene_unknown", "SCENE uclibc\n",
                    "line 1: SCENE 'uclibc' is none of glibc, musl and msvcrt"},
        BadPathCase{"scene_lowercase", "scene musl\n",
                    "line 1: expected FRAME X Y or FRAME X Y X2 Y2, three or five integers, but "
                    "found 2 words"},
        BadPathCase{"scene_without_name", "SCENE\n",
                    "line 1: expected SCENE NAME, one name, but found 0 words"},
        BadPathCase{"scene_after_frame", "0 1 2\nSCENE musl\n",
                    "line 2: SCENE comes after line 1; it must come before every other line"},
        BadPathCase{"second_scene", "SCENE musl\n\nSCENE glibc\n",
                    "line 3: SCENE comes after line 1; it must come before every other line"}),
    [](const testing::TestParamInfo<BadPathCase>& i) { return i.param.name; });

// A byte order mark before a SCENE line leaves the line as it would be without one.
TEST(RecorderPointerPathScene, ByteOrderMarkBeforeSceneNamesTheLibrary) {
    PointerPath path;
    std::string error;
    ASSERT_TRUE(
        parsepointerpath("\xef\xbb\xbf"
                         "SCENE musl\n0 1 1\n",
                         path, error))
        << error;
    EXPECT_EQ(path.scene, Library::musl);
    ASSERT_TRUE(
        parsepointerpath("\xef\xbb\xbf"
                         "SCENE msvcrt\n",
                         path, error))
        << error;
    EXPECT_EQ(path.scene, Library::msvcrt);
}

// The long form gives a frame's later reads apart from its first ones; the short form gives
// both the same. Of each case, the reads of frames 0 to 4 and how many change points are kept.
struct ReadsCase {
    const char* name;
    const char* text;
    std::vector<std::array<int, 4>> reads;
    std::size_t kept;
};

void PrintTo(const ReadsCase& c, std::ostream* os) {
    *os << c.name;
}

class RecorderPointerPathReads : public testing::TestWithParam<ReadsCase> {};

TEST_P(RecorderPointerPathReads, GivesEachFramesFirstAndLaterReads) {
    const ReadsCase& c = GetParam();
    PointerPath path;
    std::string error;
    ASSERT_TRUE(parsepointerpath(c.text, path, error)) << error;
    ASSERT_EQ(c.reads.size(), 5u);
    for (int f = 0; f < 5; ++f) {
        FramePointer r = readsat(path, f);
        std::array<int, 4> got = {r.first.x, r.first.y, r.then.x, r.then.y};
        EXPECT_EQ(got, c.reads[static_cast<std::size_t>(f)]) << "frame " << f;
        Pointer p = pointerat(path, f);
        EXPECT_EQ(std::make_pair(p.x, p.y), std::make_pair(got[0], got[1])) << "frame " << f;
    }
    EXPECT_EQ(path.steps.size(), c.kept);
}

INSTANTIATE_TEST_SUITE_P(
    Files, RecorderPointerPathReads,
    testing::Values(
        ReadsCase{"short_form",
                  "1 5 6\n",
                  {{0, 0, 0, 0}, {5, 6, 5, 6}, {5, 6, 5, 6}, {5, 6, 5, 6}, {5, 6, 5, 6}},
                  1},
        ReadsCase{"long_form_holds_until_the_next_line",
                  "0 1 2 3 4\n3 5 6\n",
                  {{1, 2, 3, 4}, {1, 2, 3, 4}, {1, 2, 3, 4}, {5, 6, 5, 6}, {5, 6, 5, 6}},
                  2},
        ReadsCase{"later_reads_alone_change",
                  "0 10 20 30 40\n2 10 20 30 41\n",
                  {{10, 20, 30, 40},
                   {10, 20, 30, 40},
                   {10, 20, 30, 41},
                   {10, 20, 30, 41},
                   {10, 20, 30, 41}},
                  2},
        ReadsCase{"same_frame_long_wins",
                  "1 7 7\n1 7 7 8 8\n",
                  {{0, 0, 0, 0}, {7, 7, 8, 8}, {7, 7, 8, 8}, {7, 7, 8, 8}, {7, 7, 8, 8}},
                  1},
        ReadsCase{"same_frame_short_wins",
                  "1 1 1 2 2\n1 3 3\n",
                  {{0, 0, 0, 0}, {3, 3, 3, 3}, {3, 3, 3, 3}, {3, 3, 3, 3}, {3, 3, 3, 3}},
                  1},
        ReadsCase{"repeats_are_not_kept",
                  "0 1 2 3 4\n1 1 2 3 4\n2 1 2 1 2\n4 1 2 1 2\n",
                  {{1, 2, 3, 4}, {1, 2, 3, 4}, {1, 2, 1, 2}, {1, 2, 1, 2}, {1, 2, 1, 2}},
                  2},
        ReadsCase{"unmoved_long_form_is_not_kept",
                  "0 0 0 0 0\n",
                  {{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}},
                  0}),
    [](const testing::TestParamInfo<ReadsCase>& i) { return i.param.name; });

// A frame replayed from the long form steers circle 0 by its first reads and the pull by its
// later ones: from (700, 450) the pull is ((400 - 700) / 800 * -200, (300 - 450) / 600 * -200).
using RecorderPointerPathReplay = FreshProcess;

TEST_F(RecorderPointerPathReplay, LaterReadsSteerThePull) {
    PointerPath path;
    std::string error;
    ASSERT_TRUE(parsepointerpath("0 10 20 700 450\n1 30 40\n", path, error)) << error;
    std::vector<std::string> log;
    kitcalls::log(&log);
    openwindow();
    Circles circles = startscene();
    std::vector<Vector> pulls;
    replayframes(path, circles, 2,
                 [&pulls](int, const Circles&) { pulls.push_back(acceleration); });
    kitcalls::log(nullptr);
    std::vector<std::string> centre;
    for (const std::string& call : log)
        if (call.size() > 16 && call.compare(call.size() - 9, 9, ",400,300)") == 0)
            centre.push_back(call);
    EXPECT_EQ(centre, (std::vector<std::string>{"line(10,20,400,300)", "line(30,40,400,300)"}));
    ASSERT_EQ(pulls.size(), 2u);
    EXPECT_EQ(pulls[0].getx(), 75.0);
    EXPECT_EQ(pulls[0].gety(), 50.0);
    // From (30, 40): (400 - 30) / 800 * -200 = -92.5, (300 - 40) / 600 * -200 = -86.66...
    EXPECT_EQ(pulls[1].getx(), -92.5);
    EXPECT_EQ(pulls[1].gety(), 260.0 / 600.0 * -200.0);
}

// The recorder's loop puts the pointer in place before each frame: the centre line, drawn by
// each frame's steering phase from the pointer, starts where the path says.
using RecorderPointerPathRun = FreshProcess;

TEST_F(RecorderPointerPathRun, EachFrameSteersFromItsPointer) {
    PointerPath path;
    std::string error;
    ASSERT_TRUE(parsepointerpath("3 10 20\n5 700 450\n", path, error)) << error;
    std::vector<std::string> log;
    kitcalls::log(&log);
    openwindow();
    Circles circles = startscene();
    run(
        circles, [&path](int f) { return pointerat(path, f); }, 8, nullptr);
    kitcalls::log(nullptr);
    std::vector<std::string> centre;
    for (const std::string& call : log)
        if (call.size() > 16 && call.compare(call.size() - 9, 9, ",400,300)") == 0)
            centre.push_back(call);
    std::vector<std::string> want = {"line(0,0,400,300)",     "line(0,0,400,300)",
                                     "line(0,0,400,300)",     "line(10,20,400,300)",
                                     "line(10,20,400,300)",   "line(700,450,400,300)",
                                     "line(700,450,400,300)", "line(700,450,400,300)"};
    EXPECT_EQ(centre, want);
}

// The built-in path starts on the left edge at frame 0, stays inside the window and moves a
// few pixels a frame at most, like a hand on a mouse.
TEST_F(RecorderPointerPathRun, BuiltInPathIsGentle) {
    EXPECT_EQ(tourpointer(0).x, 0);
    for (int i = 0; i < 600; ++i) {
        Pointer s = tourpointer(i);
        EXPECT_TRUE(s.x >= 0 && s.x < width && s.y >= 0 && s.y < height) << "frame " << i;
        if (i > 0) {
            Pointer p = tourpointer(i - 1);
            EXPECT_LE(std::abs(s.x - p.x) + std::abs(s.y - p.y), 10) << "frame " << i;
        }
    }
}

// ---- To the end of the pointer file ------------------------------------------------------

struct EndCase {
    const char* name;
    const char* file;
    std::vector<std::string> frames;  // the --frames option, if any
    int want;
};

void PrintTo(const EndCase& c, std::ostream* os) {
    *os << c.name;
}

class RecorderPointerEnd : public testing::TestWithParam<EndCase> {};

// Without --frames, a pointer file runs to the frame of its last line, that one included; a
// file that names no frame runs the six seconds a run without one does.
TEST_P(RecorderPointerEnd, RunsTheFramesTheFileNames) {
    const EndCase& c = GetParam();
    TempDir dir;
    dir.write("p.txt", c.file);
    std::vector<std::string> args = {"--pointer", "p.txt", "--trace", "t.csv"};
    args.insert(args.end(), c.frames.begin(), c.frames.end());
    Result r = record(args, dir.path);
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<Row> rows = readtrace(slurp(dir / "t.csv"));
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows.back().frame + 1, c.want);
    EXPECT_EQ(rows.size(), static_cast<std::size_t>(c.want) * size);
}

INSTANTIATE_TEST_SUITE_P(
    Files, RecorderPointerEnd,
    testing::Values(EndCase{"last_line", "0 400 300\n12 0 0\n", {}, 13},
                    EndCase{"long_form_last", "0 1 1\n5 1 1 2 2 # moved\n\n", {}, 6},
                    EndCase{"repeated_last_frame", "0 1 1\n7 1 1\n7 3 3\n", {}, 8},
                    EndCase{"frame_zero_only", "0 5 5\n", {}, 1},
                    EndCase{"empty_frames_given", "", {"--frames", "600"}, 600},
                    EndCase{"comments_only_frames_given", "# nothing yet\n", {"--frames", "9"}, 9},
                    EndCase{"frames_cut_short", "0 400 300\n12 0 0\n", {"--frames", "3"}, 3},
                    EndCase{"frames_beyond", "0 400 300\n12 0 0\n", {"--frames", "20"}, 20}),
    [](const testing::TestParamInfo<EndCase>& i) { return i.param.name; });

// A file that names no frame was never played, such as a recording killed before its first
// line of frames: without --frames it is refused with one line, and nothing is written.
TEST(RecorderPointerNoFrame, RefusedWithOneLine) {
    for (const char* file : {"", "# nothing yet\n\n", "SCENE glibc\n"}) {
        TempDir dir;
        dir.write("p.txt", file);
        Result r = record({"--pointer", "p.txt", "--trace", "t.csv"}, dir.path);
        EXPECT_EQ(r.status, 2) << "'" << file << "'";
        EXPECT_EQ(r.err, "verlet-toy-record: p.txt names no frame: nothing was recorded in it\n")
            << "'" << file << "'";
        EXPECT_EQ(dir.names(), std::set<std::string>{"p.txt"}) << "'" << file << "'";
    }
}

// ---- Progress ----------------------------------------------------------------------------

struct ProgressCase {
    const char* name;
    int done, total;
    double elapsed;
    const char* line;
};

void PrintTo(const ProgressCase& c, std::ostream* os) {
    *os << c.name;
}

class RecorderProgressLine : public testing::TestWithParam<ProgressCase> {};

// The percentage rounded down, the time left at the pace so far rounded up: elapsed / done *
// (total - done) seconds, worked out by hand for each case.
TEST_P(RecorderProgressLine, ShowsPercentAndTimeLeft) {
    const ProgressCase& c = GetParam();
    EXPECT_EQ(progressline(c.done, c.total, c.elapsed), c.line);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, RecorderProgressLine,
    testing::Values(
        ProgressCase{"nothing_done", 0, 600, 0.0, "0%, frame 0 of 600"},
        // 0.01 * 599 = 5.99 s
        ProgressCase{"first_frame", 1, 600, 0.01, "0%, frame 1 of 600, 6 s left"},
        // 1.5 / 300 * 300 = 1.5 s
        ProgressCase{"half", 300, 600, 1.5, "50%, frame 300 of 600, 2 s left"},
        ProgressCase{"last_but_one", 599, 600, 10.0, "99%, frame 599 of 600, 1 s left"},
        ProgressCase{"all", 600, 600, 3.0, "100%, frame 600 of 600"},
        // 64 / 128 * 896 = 448 s
        ProgressCase{"minutes", 128, 1024, 64.0, "12%, frame 128 of 1024, 7 min 28 s left"},
        // 61 / 1024 * 1024 = 61 s
        ProgressCase{"one_minute_one", 1024, 2048, 61.0, "50%, frame 1024 of 2048, 1 min 1 s left"},
        // 2^-10 * 2147483646 = 2097151.998 s, up to 2097152 s = 582 h 32 min 32 s
        ProgressCase{"hours", 1, 2147483647, 0.0009765625,
                     "0%, frame 1 of 2147483647, 582 h 32 min left"},
        ProgressCase{"largest", 2147483647, 2147483647, 1.0,
                     "100%, frame 2147483647 of 2147483647"}),
    [](const testing::TestParamInfo<ProgressCase>& i) { return i.param.name; });

// On a clock of its own: a frame a millisecond for a second draws the line ten times, and the
// end clears it; a run within a tenth of a second draws nothing.
TEST(RecorderProgress, DrawsAtMostTenTimesASecond) {
    struct Case {
        int frames;
        int draws;
    };
    for (Case c : {Case{1000, 10}, Case{99, 0}, Case{250, 2}}) {
        std::FILE* out = std::tmpfile();
        ASSERT_NE(out, nullptr);
        Progress::Clock::time_point t{};
        {
            Progress progress(c.frames, out, [&t] { return t; });
            for (int f = 1; f <= c.frames; ++f) {
                t += std::chrono::milliseconds(1);
                progress.done(f);
            }
        }
        std::rewind(out);
        std::string text;
        for (int ch; (ch = std::fgetc(out)) != EOF;) text += static_cast<char>(ch);
        std::fclose(out);
        long returns = static_cast<long>(std::count(text.begin(), text.end(), '\r'));
        // Each draw starts with a return, and clearing is two more.
        EXPECT_EQ(returns, c.draws ? c.draws + 2 : 0) << c.frames << " frames: " << text;
        if (c.frames == 1000) {
            EXPECT_NE(text.find("\r100%, frame 1000 of 1000"), std::string::npos) << text;
        }
        if (c.draws) {
            EXPECT_EQ(text.substr(text.size() - 1), "\r");
        }
    }
}

// ---- Command line ------------------------------------------------------------------------

// A RecorderOptions in one line, so a failing case shows every field it got.
std::string described(const RecorderOptions& o) {
    std::ostringstream s;
    s << "frames " << o.frames << ", pointer '" << o.pointer << "', gif '" << o.gif << "', png '"
      << o.png << "', trace '" << o.trace << "'"
      << (o.request == CommandLineRequest::help ? ", help" : "")
      << (o.request == CommandLineRequest::version ? ", version" : "");
    return s.str();
}

RecorderOptions options(int frames, std::string pointer, std::string gif, std::string png,
                        std::string trace, bool help = false, bool version = false) {
    RecorderOptions o;
    o.frames = frames;
    o.pointer = std::move(pointer);
    o.gif = std::move(gif);
    o.png = std::move(png);
    o.trace = std::move(trace);
    if (help) o.request = CommandLineRequest::help;
    if (version) o.request = CommandLineRequest::version;
    return o;
}

struct GoodCall {
    const char* name;
    std::vector<std::string> args;
    RecorderOptions want;
};

void PrintTo(const GoodCall& c, std::ostream* os) {
    *os << c.name;
}

class RecorderGoodOptions : public testing::TestWithParam<GoodCall> {};

TEST_P(RecorderGoodOptions, ReadsWhatWasAsked) {
    const GoodCall& c = GetParam();
    RecorderOptions got;
    std::string error;
    ASSERT_TRUE(parseoptions(c.args, got, error)) << joined(c.args) << ": " << error;
    EXPECT_EQ(described(got), described(c.want)) << joined(c.args);
}

INSTANTIATE_TEST_SUITE_P(
    Table, RecorderGoodOptions,
    testing::Values(
        GoodCall{"every_option",
                 {"--frames", "5", "--pointer", "p.txt", "--gif", "o.gif", "--png", "o.png",
                  "--trace", "o.csv"},
                 options(5, "p.txt", "o.gif", "o.png", "o.csv")},
        GoodCall{"any_order",
                 {"--trace", "o.csv", "--frames", "7", "--gif", "o.gif"},
                 options(7, "", "o.gif", "", "o.csv")},
        GoodCall{"inline_values",
                 {"--frames=2", "--pointer=p.txt", "--png=o.png"},
                 options(2, "p.txt", "", "o.png", "")},
        // After '=', a value may start with '-': a file named "-odd.csv", and "-" alone.
        GoodCall{"inline_value_starting_with_dash",
                 {"--frames=2", "--trace=-odd.csv", "--png=-"},
                 options(2, "", "", "-", "-odd.csv")},
        GoodCall{"one_output_on_stdout",
                 {"--gif", "-", "--png", "o.png"},
                 options(0, "", "-", "o.png", "")},
        GoodCall{"frames_largest",
                 {"--frames", "2147483647", "--png", "o.png"},
                 options(2147483647, "", "", "o.png", "")},
        GoodCall{"frames_leading_zeros",
                 {"--frames", "007", "--png", "o.png"},
                 options(7, "", "", "o.png", "")},
        GoodCall{"double_dash_last", {"--gif", "o.gif", "--"}, options(0, "", "o.gif", "", "")},
        // --help and --version win over everything else on the line and drop it.
        GoodCall{"help", {"--png", "o.png", "--help"}, options(0, "", "", "", "", true)},
        GoodCall{"help_short", {"-h", "--trace", "o.csv"}, options(0, "", "", "", "", true)},
        // Any extension that names no other format, and none at all, is the user's choice;
        // so is another case of the output's own, and .txt for the text of a trace.
        GoodCall{"extensions_of_no_format",
                 {"--gif", "run.anim", "--png", "dir.gif/last", "--trace", "t.TXT"},
                 options(0, "", "run.anim", "dir.gif/last", "t.TXT")},
        GoodCall{"extensions_in_any_case",
                 {"--gif", "A.GIF", "--png", "b.Png", "--trace", "c.CSV"},
                 options(0, "", "A.GIF", "b.Png", "c.CSV")},
        GoodCall{"hidden_names",
                 {"--gif", ".png", "--trace", "/dev/null"},
                 options(0, "", ".png", "", "/dev/null")},
        GoodCall{
            "version", {"--trace", "o.csv", "--version"}, options(0, "", "", "", "", false, true)}),
    [](const testing::TestParamInfo<GoodCall>& i) { return i.param.name; });

struct BadCall {
    const char* name;
    std::vector<std::string> args;
    std::string message;
};

void PrintTo(const BadCall& c, std::ostream* os) {
    *os << c.name;
}

class RecorderBadOptions : public testing::TestWithParam<BadCall> {};

// Every mistake in the arguments alone is found before any file is looked at, with one line
// that names it.
TEST_P(RecorderBadOptions, NamesTheMistakeInOneLine) {
    const BadCall& c = GetParam();
    RecorderOptions got;
    std::string error;
    EXPECT_FALSE(parseoptions(c.args, got, error)) << joined(c.args);
    EXPECT_EQ(error, c.message) << joined(c.args);
    EXPECT_EQ(error.find('\n'), std::string::npos) << joined(c.args);
}

const std::string gif = "--gif", png = "--png", trace = "--trace";
const std::string nothing =
    "nothing to write: name an output, --gif OUT.gif, --png OUT.png or --trace OUT.csv (see "
    "--help)";

INSTANTIATE_TEST_SUITE_P(
    Table, RecorderBadOptions,
    testing::Values(
        BadCall{"unknown_flag", {"--bogus", gif, "o.gif"}, "unknown option '--bogus' (see --help)"},
        BadCall{"unknown_flag_control_characters",
                {"--a\x1b[2J\tb"},
                "unknown option '--a\\x1b[2J\\tb' (see --help)"},
        BadCall{"unknown_flag_c1_and_bidi",
                {"--a\x9b\xc2\x9b\xe2\x80\xae"},
                "unknown option '--a\\x9b\\u009b\\u202e' (see --help)"},
        BadCall{"positional", {gif, "o.gif", "extra"}, "unexpected argument 'extra' (see --help)"},
        BadCall{"positional_long",
                {std::string(100, 'x')},
                "unexpected argument 'xxxxxxxxxxxxxxxxxxxxxxxx...' (see --help)"},
        BadCall{"missing_value", {gif, "o.gif", "--frames"}, "--frames needs a value"},
        BadCall{"flag_as_value", {gif, png, "o.png"}, "--gif needs a value"},
        BadCall{"frames_zero",
                {"--frames", "0", gif, "o.gif"},
                "--frames must be a positive integer, not '0'"},
        BadCall{"frames_negative",
                {"--frames", "-3", png, "o.png"},
                "--frames must be a positive integer, not '-3'"},
        BadCall{"frames_junk",
                {"--frames", "ten", png, "o.png"},
                "--frames must be a positive integer, not 'ten'"},
        BadCall{"frames_trailing",
                {"--frames", "12x", png, "o.png"},
                "--frames must be a positive integer, not '12x'"},
        BadCall{"frames_space",
                {"--frames", " 5", png, "o.png"},
                "--frames must be a positive integer, not ' 5'"},
        BadCall{"frames_plus", {"--frames=+5"}, "--frames must be a positive integer, not '+5'"},
        BadCall{"frames_overflow",
                {"--frames", "2147483648", png, "o.png"},
                "--frames 2147483648 is out of range (1..2147483647)"},
        BadCall{"frames_empty_inline", {"--frames=", png, "o.png"}, "--frames needs a value"},
        // An empty value after '=' is no value, for every option: the next argument is not
        // taken for it.
        BadCall{
            "frames_empty_then_number", {"--frames=", "5", png, "o.png"}, "--frames needs a value"},
        BadCall{"pointer_empty_then_name",
                {"--pointer=", "p.txt", png, "o.png"},
                "--pointer needs a value"},
        BadCall{"gif_empty_then_name", {"--gif=", "o.gif"}, "--gif needs a value"},
        BadCall{"png_empty_then_name", {"--png=", "o.png"}, "--png needs a value"},
        BadCall{"trace_empty_then_name", {"--trace=", "o.csv"}, "--trace needs a value"},
        BadCall{"frames_far_out_of_range",
                {"--frames", "-99999999999999999999999999999"},
                "--frames -99999999999999999999999... is out of range (1..2147483647)"},
        BadCall{"frames_twice", {"--frames", "5", "--frames=6"}, "--frames given twice"},
        BadCall{"output_twice", {gif, "a.gif", "--gif=b.gif"}, "--gif given twice"},
        BadCall{"two_on_stdout",
                {gif, "-", png, "o.png", trace, "-"},
                "--gif and --trace cannot both go to standard output ('-')"},
        BadCall{"three_on_stdout",
                {"--png=-", "--trace=-", "--gif=-"},
                "--gif and --png cannot both go to standard output ('-')"},
        BadCall{"empty_path", {trace, ""}, "--trace needs a value"},
        BadCall{"empty_path_inline", {"--trace="}, "--trace needs a value"},
        BadCall{"dash_value", {gif, "-x.gif"}, "unknown option '-x.gif' (see --help)"},
        // "--" ends the options, and the recorder takes nothing after them.
        BadCall{
            "after_double_dash", {"--", gif, "o.gif"}, "unexpected argument '--gif' (see --help)"},
        BadCall{"double_dash_twice",
                {"--frames=1", "--", "--"},
                "unexpected argument '--' (see --help)"},
        // A value given to a flag is a mistake, whichever flag and spelling.
        BadCall{"help_with_value", {"--help=yes"}, "--help takes no value"},
        BadCall{"version_with_value", {"--version=x"}, "--version takes no value"},
        BadCall{"help_short_with_value", {"-h=x"}, "-h takes no value"},
        BadCall{"help_short_glued", {"-hx"}, "-h takes no value"},
        // Asked for nothing: said so, with the outputs there are.
        BadCall{"nothing", {}, nothing},
        BadCall{"only_frames_and_pointer", {"--frames", "5", "--pointer", "p.txt"}, nothing},
        BadCall{"double_dash_alone", {"--"}, nothing},
        // An output named as another format's file.
        BadCall{"gif_named_png",
                {gif, "out.png"},
                "--gif out.png: .png is another format's extension; --gif writes a GIF (.gif)"},
        BadCall{"png_named_jpeg",
                {png, "shots/Last.JPEG"},
                "--png shots/Last.JPEG: .JPEG is another format's extension; --png writes a PNG "
                "(.png)"},
        BadCall{"trace_named_gif",
                {gif, "a.gif", trace, "a.csv.gif"},
                "--trace a.csv.gif: .gif is another format's extension; --trace writes a CSV "
                "trace (.csv)"},
        BadCall{"png_named_csv",
                {png, "x.csv"},
                "--png x.csv: .csv is another format's extension; --png writes a PNG (.png)"}),
    [](const testing::TestParamInfo<BadCall>& i) { return i.param.name; });

class RecorderBadCommandLine : public testing::TestWithParam<BadCall> {};

// Every mistake, in the arguments or in the files they name: status 2, one line on stderr,
// nothing on stdout, and no file left behind, not even the outputs that were fine.
TEST_P(RecorderBadCommandLine, ExitsTwoAndWritesNothing) {
    const BadCall& c = GetParam();
    TempDir dir;
    dir.write("good.txt", "0 400 300\n");
    dir.write("bad.txt", "0 400 300\n1 abc 3\n");
    fs::create_directory(dir / "sub");
    std::set<std::string> before = dir.names();
    Result r = record(c.args, dir.path);
    EXPECT_EQ(r.status, 2) << joined(c.args);
    EXPECT_EQ(r.out, "") << joined(c.args);
    EXPECT_EQ(r.err, std::string("verlet-toy-record: ") + c.message + "\n") << joined(c.args);
    EXPECT_EQ(dir.names(), before) << joined(c.args);
}

// The arguments' own mistakes are in the table above; two of them here show the program's
// side, beside the mistakes only the files can show.
INSTANTIATE_TEST_SUITE_P(
    Table, RecorderBadCommandLine,
    testing::Values(BadCall{"frames_zero",
                            {"--frames", "0", gif, "o.gif"},
                            "--frames must be a positive integer, not '0'"},
                    BadCall{"two_on_stdout",
                            {gif, "-", png, "o.png", trace, "-"},
                            "--gif and --trace cannot both go to standard output ('-')"},
                    BadCall{"frames_empty_then_number",
                            {"--frames=", "5", trace, "o.csv"},
                            "--frames needs a value"},
                    BadCall{"control_characters_in_path",
                            {trace, "nowhere/a\x1b[2J\tb.csv"},
                            "cannot write nowhere/a\\x1b[2J\\tb.csv: No such file or directory"},
                    BadCall{"pointer_missing",
                            {"--pointer", "none.txt", gif, "o.gif"},
                            "cannot read none.txt: No such file or directory"},
                    BadCall{"pointer_directory",
                            {"--pointer", "sub", gif, "o.gif"},
                            "cannot read sub: Is a directory"},
                    BadCall{"pointer_malformed",
                            {"--pointer", "bad.txt", gif, "o.gif", trace, "o.csv"},
                            "bad.txt line 2: X 'abc' is not an integer"},
                    BadCall{"output_no_directory",
                            {gif, "o.gif", png, "nowhere/o.png"},
                            "cannot write nowhere/o.png: No such file or directory"},
                    BadCall{"name_too_long",
                            {gif, "o.gif", trace, std::string(256, 'n')},
                            "cannot write " + std::string(256, 'n') + ": File name too long"},
                    BadCall{"output_is_directory",
                            {trace, "o.csv", png, "sub"},
                            "cannot write sub: it is a directory"},
                    BadCall{"same_output",
                            {gif, "o", trace, "./sub/../o"},
                            "--gif o and --trace ./sub/../o are the same file"},
                    BadCall{"nothing", {"--pointer", "good.txt"}, nothing},
                    BadCall{"gif_named_png",
                            {gif, "o.png"},
                            "--gif o.png: .png is another format's extension; --gif writes a GIF "
                            "(.gif)"},
                    BadCall{"output_over_pointer",
                            {"--pointer", "good.txt", trace, "good.txt"},
                            "--pointer good.txt and --trace good.txt are the same file"}),
    [](const testing::TestParamInfo<BadCall>& i) { return i.param.name; });

// A GIF or a PNG on standard output is refused when that is a terminal, before any work: status
// 2, one line, not a byte on the terminal. A trace is text and goes there.
TEST(RecorderCommandLine, PictureIsNotWrittenToATerminal) {
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string err;
    };
    const Case cases[] = {
        {{"--gif", "-", "--frames", "2"},
         2,
         "verlet-toy-record: --gif -: standard output is a terminal; redirect it to a file or a "
         "pipe\n"},
        {{"--png=-", "--trace", "o.csv", "--frames", "2"},
         2,
         "verlet-toy-record: --png -: standard output is a terminal; redirect it to a file or a "
         "pipe\n"},
        {{"--trace", "-", "--frames", "1"}, 0, ""}};
    for (const Case& c : cases) {
        int master = posix_openpt(O_RDWR | O_NOCTTY);
        ASSERT_GE(master, 0) << std::strerror(errno);
        ASSERT_EQ(grantpt(master), 0);
        ASSERT_EQ(unlockpt(master), 0);
        int terminal = open(ptsname(master), O_RDWR | O_NOCTTY);
        ASSERT_GE(terminal, 0) << std::strerror(errno);
        TempDir dir;
        Launch how;
        how.in(dir.path);
        how.stdoutfd = terminal;
        Result r = record(c.args, how);
        close(terminal);
        std::string shown;
        char buffer[4096];
        fcntl(master, F_SETFL, O_NONBLOCK);
        for (ssize_t n; (n = read(master, buffer, sizeof buffer)) > 0;) shown.append(buffer, n);
        close(master);
        EXPECT_EQ(r.status, c.status) << joined(c.args);
        EXPECT_EQ(r.err, c.err) << joined(c.args);
        if (c.status == 0) {
            EXPECT_EQ(shown.rfind("frame,circle,x,y", 0), 0u) << joined(c.args);
        } else {
            EXPECT_EQ(shown, "") << joined(c.args);
        }
        if (c.status != 0) {
            EXPECT_TRUE(dir.names().empty()) << joined(c.args);
        }
    }
}

TEST(RecorderCommandLine, HelpGoesToStdout) {
    TempDir dir;
    Result r = record({"--png", "o.png", "--help"}, dir.path);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, usage());
    EXPECT_EQ(r.err, "");
    EXPECT_TRUE(dir.names().empty());
}

TEST(RecorderCommandLine, VersionGoesToStdout) {
    TempDir dir;
    Result r = record({"--trace", "o.csv", "--version"}, dir.path);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, version() + "\n");
    EXPECT_EQ(r.out.rfind("verlet-toy-record ", 0), 0u);
    EXPECT_EQ(r.err, "");
    EXPECT_TRUE(dir.names().empty());
}

// An 80-column terminal shows every line of the help whole, a description that goes on doing so
// under its column.
TEST(RecorderCommandLine, HelpFitsEightyColumns) {
    TempDir dir;
    Result r = record({"--help"}, dir.path);
    std::istringstream lines(r.out);
    std::string line;
    int n = 0;
    while (std::getline(lines, line)) {
        ++n;
        EXPECT_LE(line.size(), 80u) << "line " << n << ": " << line;
    }
    EXPECT_GT(n, 20);
    EXPECT_NE(r.out.find("\n                   the pointer file, or 600"), std::string::npos)
        << r.out;
}

// The help is made from the declarations: every option is in it, with its value's name.
TEST(RecorderCommandLine, HelpNamesEveryOption) {
    std::string text = usage();
    for (const char* option : {"--frames N", "--pointer FILE", "--gif OUT.gif", "--png OUT.png",
                               "--trace OUT.csv", "--help", "--version"})
        EXPECT_NE(text.find(option), std::string::npos) << option;
}

// After '=', a value may start with '-': a file named "-odd.csv", and "-" alone is standard output.
TEST(RecorderCommandLine, InlineValuesMayStartWithADash) {
    TempDir dir;
    Result r = record({"--frames=2", "--trace=-odd.csv", "--png=-"}, dir.path);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(dir.names(), std::set<std::string>{"-odd.csv"});
    EXPECT_EQ(r.out.compare(1, 3, "PNG"), 0) << "standard output has the PNG";
}

// Success prints nothing (stderr is not a terminal here, so no progress either) and leaves
// exactly the outputs asked for, no temporaries.
TEST(RecorderCommandLine, SuccessIsSilentAndLeavesOnlyTheOutputs) {
    TempDir dir;
    Result r = record({"--frames=3", "--png", "o.png", "--trace", "o.csv"}, dir.path);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(dir.names(), (std::set<std::string>{"o.csv", "o.png"}));
}

// ---- Output files ------------------------------------------------------------------------

// The trace every output kind below must carry: five frames, as a plain file gets it.
const std::string& referencetrace() {
    static std::string text = [] {
        TempDir dir;
        Result r = record({"--frames", "5", "--trace", "t.csv"}, dir.path);
        EXPECT_EQ(r.status, 0) << r.err;
        return slurp(dir / "t.csv");
    }();
    return text;
}

struct OutputKind {
    const char* name;
    // Makes what the output path names in the folder and returns the path to give --trace.
    std::function<std::string(const TempDir&)> setup;
    // Checks the folder afterwards; `out` is what the recorder wrote to standard output.
    std::function<void(const TempDir&, const std::string& out)> check;
};

void PrintTo(const OutputKind& c, std::ostream* os) {
    *os << c.name;
}

struct stat statof(const std::string& path, bool follow = true) {
    struct stat st;
    std::memset(&st, 0, sizeof st);
    EXPECT_EQ(follow ? stat(path.c_str(), &st) : lstat(path.c_str(), &st), 0) << path;
    return st;
}

class RecorderOutputKinds : public testing::TestWithParam<OutputKind> {};

// Each kind of path gets the trace the way its kind asks for, and the folder keeps nothing
// else: no temporary, no replaced node.
TEST_P(RecorderOutputKinds, WritesTheTraceAndKeepsThePathsKind) {
    const OutputKind& c = GetParam();
    const std::string& want = referencetrace();
    ASSERT_FALSE(want.empty());
    TempDir dir;
    std::string path = c.setup(dir);
    std::set<std::string> before = dir.names();
    Result r = record({"--frames", "5", "--trace", path}, dir.path);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    std::set<std::string> after = dir.names();
    // New names may appear where the output is a new file, but no temporary.
    for (const std::string& name : dir.names())
        EXPECT_TRUE(before.count(name) || name[0] != '.') << "left behind: " << name;
    c.check(dir, r.out);
}

INSTANTIATE_TEST_SUITE_P(
    Table, RecorderOutputKinds,
    testing::Values(OutputKind{"new_file", [](const TempDir&) { return std::string("t.csv"); },
                               [](const TempDir& dir, const std::string&) {
                                   EXPECT_EQ(slurp(dir / "t.csv"), referencetrace());
                                   mode_t mask = umask(0);
                                   umask(mask);
                                   EXPECT_EQ(statof(dir / "t.csv").st_mode & 07777, 0666 & ~mask);
                               }},
                    OutputKind{"fifo",
                               [](const TempDir& dir) {
                                   EXPECT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);
                                   // A child reads the FIFO to its end and keeps what it got
                                   // outside the folder; the check waits for it.
                                   std::string got = capture() / "fifo.got";
                                   pid_t reader = fork();
                                   if (reader == 0) {
                                       int in = open((dir / "fifo").c_str(), O_RDONLY);
                                       int out =
                                           open(got.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
                                       char buffer[4096];
                                       ssize_t n;
                                       while (in >= 0 && (n = read(in, buffer, sizeof buffer)) > 0)
                                           if (write(out, buffer, static_cast<std::size_t>(n)) != n)
                                               _exit(1);
                                       _exit(in >= 0 && out >= 0 ? 0 : 1);
                                   }
                                   dir.write(".reader", std::to_string(reader));
                                   return std::string("fifo");
                               },
                               [](const TempDir& dir, const std::string&) {
                                   pid_t reader = std::stoi(slurp(dir / ".reader"));
                                   int status = 0;
                                   waitpid(reader, &status, 0);
                                   EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
                                   EXPECT_EQ(slurp(capture() / "fifo.got"), referencetrace());
                                   EXPECT_TRUE(S_ISFIFO(statof(dir / "fifo", false).st_mode));
                               }},
                    OutputKind{"symlink",
                               [](const TempDir& dir) {
                                   fs::create_directory(dir / "real");
                                   dir.write("real/t.csv", "old\n");
                                   fs::create_symlink("real/t.csv", dir / "link");
                                   return std::string("link");
                               },
                               [](const TempDir& dir, const std::string&) {
                                   EXPECT_TRUE(fs::is_symlink(dir / "link"));
                                   EXPECT_EQ(fs::read_symlink(dir / "link"), "real/t.csv");
                                   EXPECT_EQ(slurp(dir / "real/t.csv"), referencetrace());
                                   EXPECT_EQ(
                                       std::distance(fs::directory_iterator(dir / "real"), {}), 1);
                               }},
                    OutputKind{"dangling_symlink",
                               [](const TempDir& dir) {
                                   fs::create_symlink("made.csv", dir / "link");
                                   return std::string("link");
                               },
                               [](const TempDir& dir, const std::string&) {
                                   EXPECT_TRUE(fs::is_symlink(dir / "link"));
                                   EXPECT_EQ(slurp(dir / "made.csv"), referencetrace());
                               }},
                    OutputKind{"private_file",
                               [](const TempDir& dir) {
                                   dir.write("t.csv", "secret\n");
                                   chmod((dir / "t.csv").c_str(), 0600);
                                   return std::string("t.csv");
                               },
                               [](const TempDir& dir, const std::string&) {
                                   struct stat st = statof(dir / "t.csv");
                                   EXPECT_EQ(st.st_mode & 07777, 0600u);
                                   EXPECT_EQ(slurp(dir / "t.csv"), referencetrace());
                               }},
                    OutputKind{"longest_name", [](const TempDir&) { return std::string(255, 'n'); },
                               [](const TempDir& dir, const std::string&) {
                                   EXPECT_EQ(slurp(dir / std::string(255, 'n')), referencetrace());
                               }},
                    OutputKind{"standard_output", [](const TempDir&) { return std::string("-"); },
                               [](const TempDir&, const std::string& out) {
                                   EXPECT_EQ(out, referencetrace());
                               }}),
    [](const testing::TestParamInfo<OutputKind>& i) { return i.param.name; });

// The outputs are written out first and renamed together at the end; when a rename still fails
// (here a folder appeared on the PNG's path during the run), the one line says what was written.
TEST(RecorderOutputFiles, CommitFailureSaysWhatWasWritten) {
    TempDir dir;
    ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);
    auto child = start({"--frames", "200", "--gif", "b.gif", "--png", "a.png", "--trace", "fifo"},
                       Launch().in(dir.path));
    // The recorder blocks on the FIFO until this end is opened and read.
    int in = open((dir / "fifo").c_str(), O_RDONLY);
    ASSERT_GE(in, 0);
    char buffer[4096];
    ASSERT_GT(read(in, buffer, sizeof buffer), 0);
    fs::create_directory(dir / "a.png");
    dir.write("a.png/inside", "");
    while (read(in, buffer, sizeof buffer) > 0) {
    }
    close(in);
    Result r = finish(*child);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err,
              "verlet-toy-record: cannot write a.png: Is a directory; b.gif and fifo written, "
              "a.png not written\n");
    EXPECT_EQ(dir.names(), (std::set<std::string>{"a.png", "b.gif", "fifo"}));
}

// A read-only file is refused before the run, as a shell's '>' refuses it, and kept. Root may
// write any file, so the recorder runs as nobody where the test is root: a copy of it outside
// the checkout, which may lie in a home folder nobody can reach.
TEST(RecorderOutputFiles, ReadOnlyFileIsRefused) {
    TempDir dir, bin;
    chmod(dir.path.c_str(), 0777);
    chmod(bin.path.c_str(), 0755);
    dir.write("ro.csv", "old\n");
    chmod((dir / "ro.csv").c_str(), 0444);
    Launch how = Launch().in(dir.path);
    std::string recorder = RECORDER;
    if (geteuid() == 0) {
        how.as(65534);
        recorder = bin / "verlet-toy-record";
        fs::copy_file(RECORDER, recorder);
    }
    Child child(recorder, {"--frames", "1", "--gif", "o.gif", "--trace", "ro.csv"}, how);
    ASSERT_TRUE(child.started()) << recorder;
    Result r = finish(child);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "verlet-toy-record: cannot write ro.csv: Permission denied\n");
    EXPECT_EQ(dir.names(), std::set<std::string>{"ro.csv"});
    EXPECT_EQ(slurp(dir / "ro.csv"), "old\n");
}

// Takes a lock on the whole of `path` as a recording toy does, from this process; -1 when it
// cannot.
int lockfile(const std::string& path) {
    int fd = open(path.c_str(), O_WRONLY | O_CLOEXEC);
    struct flock whole;
    std::memset(&whole, 0, sizeof whole);
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;
    if (fd >= 0 && fcntl(fd, F_SETLK, &whole) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

const std::string lockedline =
    "verlet-toy-record: cannot write live: another program is writing it (it is locked)";

// A file another program holds a lock on (a toy recording into it) is refused before the run,
// status 2 and nothing written, and left as it was.
TEST(RecorderOutputFiles, LockedFileIsRefusedBeforeTheRun) {
    TempDir dir;
    dir.write("live", "SCENE glibc\n0 1 2\n");
    int fd = lockfile(dir / "live");
    ASSERT_GE(fd, 0) << std::strerror(errno);
    Result r = record({"--frames", "5", "--png", "o.png", "--trace", "live"}, dir.path);
    close(fd);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, lockedline + "\n");
    EXPECT_EQ(dir.names(), std::set<std::string>{"live"});
    EXPECT_TRUE(slurp(dir / "live") == "SCENE glibc\n0 1 2\n") << "the locked file changed";
}

// A lock taken during the run (a toy started on the file meanwhile, or on the name the run was
// to make) keeps the file from being replaced at the end: status 1, the one line saying what
// was written, and the locked file as the other program has it.
TEST(RecorderOutputFiles, FileLockedDuringTheRunIsNotReplaced) {
    for (bool existed : {true, false}) {
        SCOPED_TRACE(existed ? "an old file" : "a new name");
        TempDir dir;
        if (existed) dir.write("live", "old\n");
        ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);
        auto child =
            start({"--frames", "200", "--png", "live", "--trace", "fifo"}, Launch().in(dir.path));
        // The recorder blocks on the FIFO until this end is opened and read.
        int in = open((dir / "fifo").c_str(), O_RDONLY);
        ASSERT_GE(in, 0);
        char buffer[4096];
        ASSERT_GT(read(in, buffer, sizeof buffer), 0);
        dir.write("live", "SCENE glibc\n0 1 2\n");
        int fd = lockfile(dir / "live");
        ASSERT_GE(fd, 0) << std::strerror(errno);
        while (read(in, buffer, sizeof buffer) > 0) {
        }
        close(in);
        Result r = finish(*child);
        close(fd);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, lockedline + "; fifo written, live not written\n");
        EXPECT_EQ(dir.names(), (std::set<std::string>{"fifo", "live"}));
        EXPECT_TRUE(slurp(dir / "live") == "SCENE glibc\n0 1 2\n") << "the locked file changed";
    }
}

// In a sticky folder (as /tmp is) only a file's owner or the folder's may replace it; another
// user's file there is refused before the run, status 2 and nothing written, and the file is
// left as it was. Each case is a scratch folder and a file with owners of their own, the
// recorder run as another user; only root can give them out, so for a normal user the case
// is left out, as the uninstall test leaves out another user's record.
TEST(RecorderOutputFiles, StickyFolderRefusesAnotherUsersFileBeforeTheRun) {
    if (geteuid() != 0) return;
    constexpr uid_t runner = 65533, other = 65534;
    struct Case {
        const char* name;
        mode_t folder;
        uid_t folderowner;
        uid_t fileowner;
        int status;
        std::string err;
    };
    const Case cases[] = {
        {"another user's file", 01777, 0, other, 2,
         "verlet-toy-record: cannot write t.csv: another user's file in a sticky folder\n"},
        {"the runner's own file", 01777, 0, runner, 0, ""},
        {"in the runner's own folder", 01777, runner, other, 0, ""},
        {"in a folder without the sticky bit", 0777, 0, other, 0, ""},
    };
    TempDir bin;
    chmod(bin.path.c_str(), 0755);
    std::string recorder = bin / "verlet-toy-record";
    fs::copy_file(RECORDER, recorder);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        ASSERT_EQ(chown(dir.path.c_str(), c.folderowner, c.folderowner), 0);
        ASSERT_EQ(chmod(dir.path.c_str(), c.folder), 0);
        dir.write("t.csv", "old\n");
        ASSERT_EQ(chown((dir / "t.csv").c_str(), c.fileowner, c.fileowner), 0);
        ASSERT_EQ(chmod((dir / "t.csv").c_str(), 0666), 0);
        Child child(recorder, {"--frames", "1", "--png", "o.png", "--trace", "t.csv"},
                    Launch().in(dir.path).as(runner));
        ASSERT_TRUE(child.started());
        Result r = finish(child);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.err, c.err);
        if (c.status == 0) {
            EXPECT_EQ(dir.names(), (std::set<std::string>{"o.png", "t.csv"}));
            EXPECT_EQ(slurp(dir / "t.csv"), firstframe);
        } else {
            EXPECT_EQ(dir.names(), std::set<std::string>{"t.csv"});
            EXPECT_EQ(slurp(dir / "t.csv"), "old\n");
        }
    }
}

// The file replaced is a new one: its permission bits are kept, its extended attributes are not.
TEST(RecorderOutputFiles, ExtendedAttributesAreNotKept) {
    TempDir dir;
    dir.write("t.csv", "old\n");
    if (setxattr((dir / "t.csv").c_str(), "user.origin", "test", 4, 0) != 0)
        GTEST_SKIP() << "no user attributes here";
    Result r = record({"--frames", "1", "--trace", "t.csv"}, dir.path);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(slurp(dir / "t.csv"), firstframe);
    char value[16];
    EXPECT_LT(getxattr((dir / "t.csv").c_str(), "user.origin", value, sizeof value), 0);
    EXPECT_EQ(errno, ENODATA);
}

// The recorder as a shell starts it: closed descriptors, /dev/stdout on files and pipes,
// standard output redirected onto another output, write failures. Each script runs in a scratch
// folder with the recorder as $0; one that exits 77 needs what this machine cannot give.
struct ShellCase {
    const char* name;
    const char* script;
    int status;
    // The one line on standard error, without the program's name; empty for none.
    std::string err;
    // Every file the folder holds afterwards, and its contents; "*" for any.
    std::map<std::string, std::string> files;
};

void PrintTo(const ShellCase& c, std::ostream* os) {
    *os << c.name;
}

class RecorderShell : public testing::TestWithParam<ShellCase> {};

// The device nodes a case makes with mknod: root makes them; anybody else gets the real device
// bound onto an empty file in the scratch folder, in a user and mount namespace of the case's
// own, so the case runs for everybody.
const char* const bindnodes =
    "mknod() { case \"$3 $4\" in '1 3') d=null ;; '1 7') d=full ;; *) return 1 ;; esac; "
    ": >\"$1\" && mount --bind \"/dev/$d\" \"$1\"; }; ";

TEST_P(RecorderShell, DoesWhatTheShellAsked) {
    const ShellCase& c = GetParam();
    TempDir dir;
    std::string script = std::string("set -o pipefail; ") + c.script;
    std::string program = "/bin/bash";
    std::vector<std::string> args{"-c", script, RECORDER};
    if (std::string(c.script).find("mknod") != std::string::npos && geteuid() != 0) {
        program = "unshare";
        args = {"--user", "--map-root-user",  "--mount", "/bin/bash",
                "-c",     bindnodes + script, RECORDER};
    }
    Child child(program, args, Launch().in(dir.path));
    ASSERT_TRUE(child.started());
    Result r = finish(child);
    if (r.status == 77) GTEST_SKIP() << r.err;
    EXPECT_EQ(r.status, c.status) << c.script;
    EXPECT_EQ(r.err, c.err.empty() ? "" : "verlet-toy-record: " + c.err + "\n") << c.script;
    std::set<std::string> names;
    for (const auto& [name, contents] : c.files) names.insert(name);
    EXPECT_EQ(dir.names(), names) << c.script;
    for (const auto& [name, contents] : c.files) {
        if (contents == "*") continue;
        EXPECT_EQ(slurp(dir / name), contents) << name << " after " << c.script;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, RecorderShell,
    testing::Values(
        // Closed, standard output is refused, not taken by the next file opened.
        ShellCase{"closed_stdout_gif",
                  "\"$0\" --frames 3 --gif - --trace good.csv >&-",
                  2,
                  "cannot write standard output: Bad file descriptor",
                  {}},
        ShellCase{"closed_stdout_png",
                  "\"$0\" --frames 3 --png - --trace good.csv >&-",
                  2,
                  "cannot write standard output: Bad file descriptor",
                  {}},
        ShellCase{"closed_stdout_by_name",
                  "\"$0\" --frames 3 --trace /dev/stdout >&-",
                  2,
                  "cannot write /dev/stdout: Bad file descriptor",
                  {}},
        // /dev/stdout is the descriptor the shell gave, on a file or on a pipe.
        ShellCase{"stdout_appends",
                  "echo old > log.txt; \"$0\" --frames 1 --trace /dev/stdout >> log.txt",
                  0,
                  "",
                  {{"log.txt", "old\n" + firstframe}}},
        ShellCase{"stdout_after_header",
                  "{ echo header; \"$0\" --frames 1 --trace /dev/stdout; } > f",
                  0,
                  "",
                  {{"f", "header\n" + firstframe}}},
        ShellCase{"stdout_on_pipe",
                  "\"$0\" --frames 1 --trace /dev/stdout | cat > p.csv",
                  0,
                  "",
                  {{"p.csv", firstframe}}},
        ShellCase{"fd_1_on_pipe",
                  "\"$0\" --frames 1 --trace /dev/fd/1 | cat > p.csv",
                  0,
                  "",
                  {{"p.csv", firstframe}}},
        ShellCase{"stderr_on_pipe",
                  "\"$0\" --frames 1 --trace /dev/stderr 2>&1 >/dev/null | cat > p.csv",
                  0,
                  "",
                  {{"p.csv", firstframe}}},
        // Two outputs on one file, whether it exists yet or not, and whatever names it.
        ShellCase{"link_to_new_name",
                  "ln -s t.out lnk; \"$0\" --frames 1 --gif lnk --png t.out",
                  2,
                  "--gif lnk and --png t.out are the same file",
                  {{"lnk", "*"}}},
        ShellCase{"stdout_onto_output",
                  "\"$0\" --frames 1 --trace - --gif a.gif > a.gif",
                  2,
                  "--gif a.gif and --trace - are the same file",
                  {{"a.gif", ""}}},
        ShellCase{"stdout_twice",
                  "\"$0\" --frames 1 --gif - --trace /dev/stdout > o.bin",
                  2,
                  "--gif - and --trace /dev/stdout are the same file",
                  {{"o.bin", ""}}},
        // A device is written straight and stays the device it was: a copy of /dev/null in
        // the scratch folder, never the real one.
        ShellCase{"device_node",
                  "mknod null c 1 3 || exit 77; \"$0\" --frames 5 --trace null && "
                  "stat -c %F,%t,%T null > kind.txt",
                  0,
                  "",
                  {{"null", ""}, {"kind.txt", "character special file,1,3\n"}}},
        // A failed write to standard output is a failed run, --help's included: a copy of
        // /dev/full takes the place of standard output.
        ShellCase{"full_stdout_help",
                  "mknod full c 1 7 || exit 77; \"$0\" --help > full",
                  1,
                  "cannot write the help to standard output: No space left on device",
                  {{"full", "*"}}},
        ShellCase{"full_stdout_trace",
                  "mknod full c 1 7 || exit 77; \"$0\" --frames 5 --trace - > full",
                  1,
                  "cannot write standard output: No space left on device",
                  {{"full", "*"}}},
        ShellCase{"null_device_twice",
                  "mknod null c 1 3 || exit 77; \"$0\" --frames 1 --gif null --trace null",
                  0,
                  "",
                  {{"null", ""}}},
        // A failed write ends even the longest run at once, and says what was not written.
        ShellCase{"full_device",
                  "mknod full c 1 7 || exit 77; \"$0\" --frames 2147483647 --gif full",
                  1,
                  "cannot write full: No space left on device",
                  {{"full", "*"}}},
        ShellCase{"gif_too_large",
                  "trap '' XFSZ; ulimit -f 64; \"$0\" --frames 2147483647 --gif o.gif --png o.png",
                  1,
                  "cannot write o.gif: File too large; o.gif and o.png not written",
                  {}},
        ShellCase{"png_too_large",
                  "trap '' XFSZ; ulimit -f 1; \"$0\" --frames 1 --png o.png --trace o.csv",
                  1,
                  "cannot write o.png: File too large; o.png and o.csv not written",
                  {}},
        // The file size limit's signal, left at its default, does not end the run unsaid: the
        // write fails as any other.
        ShellCase{"png_past_size_limit",
                  "ulimit -f 1; \"$0\" --png lim.png",
                  1,
                  "cannot write lim.png: File too large",
                  {}},
        ShellCase{"trace_past_size_limit",
                  "ulimit -f 20; \"$0\" --frames 600 --trace big.csv",
                  1,
                  "cannot write big.csv: File too large",
                  {}},
        // A closed standard error is no output file's descriptor: the line is lost, not written
        // into the trace.
        ShellCase{"closed_stderr_failure",
                  "ulimit -f 20; \"$0\" --frames 600 --trace big.csv 2>&-",
                  1,
                  "",
                  {}}),
    [](const testing::TestParamInfo<ShellCase>& i) { return i.param.name; });

// ---- Signals and memory ------------------------------------------------------------------

// Waits until the recorder has `count` files in `dir` open, named or not; false if it ended
// first.
bool outputsopen(const TempDir& dir, Child& child, int count) {
    std::string fds = "/proc/" + std::to_string(child.id()) + "/fd";
    for (int i = 0; i < 1000; ++i) {
        int open = 0;
        std::error_code code;
        for (const auto& entry : fs::directory_iterator(fds, code))
            open += fs::read_symlink(entry.path(), code).string().rfind(dir.path + "/", 0) == 0;
        if (open == count) return true;
        if (child.wait(std::chrono::milliseconds(0))) return false;
        usleep(10000);
    }
    return false;
}

class RecorderSignal : public testing::TestWithParam<int> {};

// A long run stopped by the signal leaves the folder as it found it, the old file included,
// and ends by that signal (128 + N from a shell).
TEST_P(RecorderSignal, LeavesTheFolderAsFound) {
    const int number = GetParam();
    TempDir dir;
    dir.write("o.csv", "old\n");
    std::set<std::string> before = dir.names();
    auto child =
        start({"--frames", "2147483647", "--gif", "o.gif", "--png", "o.png", "--trace", "o.csv"},
              Launch().in(dir.path));
    ASSERT_TRUE(outputsopen(dir, *child, 3)) << "signal " << number;
    child->signal(number);
    Result r = finish(*child);
    EXPECT_EQ(r.status, 128 + number) << r.err;
    EXPECT_EQ(dir.names(), before) << "signal " << number;
    EXPECT_EQ(slurp(dir / "o.csv"), "old\n");
}

// SIGPIPE as well: what `--trace - | head` ends with.
INSTANTIATE_TEST_SUITE_P(Stops, RecorderSignal, testing::Values(SIGINT, SIGTERM, SIGHUP, SIGPIPE),
                         [](const testing::TestParamInfo<int>& i) {
                             return i.param == SIGINT    ? "SIGINT"
                                    : i.param == SIGTERM ? "SIGTERM"
                                    : i.param == SIGHUP  ? "SIGHUP"
                                                         : "SIGPIPE";
                         });

// The pipe the README shows: a reader that stops early ends the run by SIGPIPE, and the GIF
// written beside it leaves no temporary.
TEST(RecorderSignalPipe, ReaderStoppingEarlyLeavesNoTemporary) {
    TempDir dir;
    int ends[2];
    ASSERT_EQ(pipe2(ends, O_CLOEXEC), 0);
    Launch how = Launch().in(dir.path);
    how.stdoutfd = ends[1];
    auto child = start({"--frames", "2147483647", "--gif", "o.gif", "--trace", "-"}, how);
    close(ends[1]);
    char buffer[4096];
    ASSERT_GT(read(ends[0], buffer, sizeof buffer), 0);
    close(ends[0]);
    Result r = finish(*child);
    EXPECT_EQ(r.status, 128 + SIGPIPE) << r.err;
    EXPECT_TRUE(dir.names().empty());
}

// A kibibyte figure from /proc/PID/status, such as VmHWM, the peak resident memory.
long statusfigure(pid_t pid, const std::string& name) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(name + ":", 0) == 0) return std::atol(line.c_str() + name.size() + 1);
    return -1;
}

// The largest --frames runs in memory that does not grow with it: after a second of frames,
// with a GIF and a trace being written, the peak resident memory is far below what one step
// a frame would take.
TEST(RecorderMemory, LargestFramesStaysSmall) {
    TempDir dir;
    auto child = start({"--frames", "2147483647", "--gif", "o.gif", "--trace", "o.csv"},
                       Launch().in(dir.path));
    ASSERT_TRUE(outputsopen(dir, *child, 2));
    for (int i = 0; i < 100; ++i) {
        ASSERT_FALSE(child->wait(std::chrono::milliseconds(0))) << "the run ended early";
        usleep(10000);
    }
    long peak = statusfigure(child->id(), "VmHWM");
    child->signal(SIGTERM);
    Result r = finish(*child);
    EXPECT_EQ(r.status, 128 + SIGTERM) << r.err;
    EXPECT_TRUE(dir.names().empty());
    ASSERT_GT(peak, 0);
    // One step a frame would be 24 GiB (docs/performance.md has what the run takes).
    EXPECT_LT(peak, 64 * 1024) << "peak resident memory, KiB";
    std::printf("peak resident memory after a second of the largest run: %ld KiB\n", peak);
}

// An endless or binary pointer file ends at its first line with status 2, whatever its size: a
// 4 GiB sparse file of zero bytes, and a FIFO a child fills with zero bytes for ever.
TEST(RecorderPointerStream, EndlessZerosEndWithStatusTwo) {
    for (const char* kind : {"sparse", "fifo"}) {
        TempDir dir;
        std::string name = "zeros";
        pid_t writer = -1;
        if (std::string(kind) == "sparse") {
            int fd = open((dir / name).c_str(), O_WRONLY | O_CREAT, 0600);
            ASSERT_EQ(ftruncate(fd, off_t{4} << 30), 0);
            close(fd);
        } else {
            ASSERT_EQ(mkfifo((dir / name).c_str(), 0600), 0);
            writer = fork();
            if (writer == 0) {
                signal(SIGPIPE, SIG_DFL);
                alarm(60);
                int fd = open((dir / name).c_str(), O_WRONLY);
                static const char zeros[65536] = {};
                while (fd >= 0 && write(fd, zeros, sizeof zeros) > 0) {
                }
                _exit(0);
            }
        }
        std::set<std::string> before = dir.names();
        Result r = record({"--pointer", name, "--trace", "o.csv"}, dir.path);
        EXPECT_EQ(r.status, 2) << kind;
        EXPECT_EQ(r.err, "verlet-toy-record: zeros line 1: longer than 4096 bytes\n") << kind;
        EXPECT_EQ(dir.names(), before) << kind;
        if (writer > 0) waitpid(writer, nullptr, 0);
    }
}

// How far a pointer file is read: to the first line past the frames asked for; without them,
// to the file's end, no further than a day of play, whichever line names the frame; never
// through more than 1000 lines in a row that name no new frame.
TEST(RecorderPointerLimits, ReadsAsFarAsTheRunGoes) {
    struct Case {
        const char* name;
        std::string text;
        int frames;         // 0: to the file's last frame
        std::string error;  // after the file's name; empty: read
        int lastframe;
    };
    std::string repeated, comments;
    for (int i = 0; i < 1001; ++i) repeated += "0 1 1\n";
    for (int i = 0; i < 1001; ++i) comments += "# nothing yet\n";
    const Case cases[] = {
        {"past_an_hour", "0 1 1\n360000 2 2\n", 0, "", 360000},
        {"a_restart_past_an_hour", "0 1 1\nRESTART 360001\n", 0, "", 360001},
        {"a_day_to_the_end", "0 1 1\n8639999 2 2\n", 0, "", 8639999},
        {"past_a_day", "0 1 1\n8640000 2 2\nnever read\n", 0,
         " line 2: FRAME 8640000 is past a day of play, the longest replay (8640000 frames)", -1},
        {"a_restart_past_a_day", "0 1 1\nRESTART 8640000\n8640000 2 2\n", 0,
         " line 2: RESTART 8640000 is past a day of play, the longest replay (8640000 frames)", -1},
        {"past_a_day_asked_for", "0 1 1\n8640000 2 2\n", 8640001, "", 8640000},
        {"far_past_a_day", "0 100 100\n2000000000 700 500\n", 0,
         " line 2: FRAME 2000000000 is past a day of play, the longest replay (8640000 frames)",
         -1},
        {"stops_past_the_run", "0 1 1\n5 2 2\nnever read\n", 5, "", 5},
        {"reads_to_the_run", "0 1 1\n4 2 2\njunk\n", 5,
         " line 3: expected FRAME X Y or FRAME X Y X2 Y2, three or five integers, but found 1 "
         "word",
         -1},
        {"a_thousand_repeats", repeated, 5, "", 0},
        {"a_thousand_and_one_repeats", repeated + "0 1 1\n9 9 9\n", 5,
         " line 1002: more than 1000 lines in a row name no new frame", -1},
        {"a_thousand_comments", comments.substr(0, comments.size() - 14) + "0 1 1\n", 0, "", 0},
        {"a_thousand_and_one_comments", comments + "0 1 1\n", 0,
         " line 1001: more than 1000 lines in a row name no new frame", -1},
    };
    for (const Case& c : cases) {
        TempDir dir;
        dir.write("p.txt", c.text);
        PointerPath path;
        std::string error;
        bool read = readpointerfile(dir / "p.txt", c.frames, path, error);
        if (c.error.empty()) {
            EXPECT_TRUE(read) << c.name << ": " << error;
            EXPECT_EQ(path.lastframe, c.lastframe) << c.name;
        } else {
            EXPECT_FALSE(read) << c.name;
            EXPECT_EQ(error, (dir / "p.txt") + c.error) << c.name;
        }
    }
}

// A FIFO a child fills for ever: with --frames the recorder stops reading past the run, and lines
// that never name a new frame are refused, rather than read without end.
TEST(RecorderPointerStream, EndlessFileStopsAtTheRun) {
    struct Case {
        const char* name;
        bool counting;  // each line a new frame, else "0 1 1" for ever
        int status;
        std::string err;
    };
    const Case cases[] = {
        {"frames_counting_up", true, 0, ""},
        {"one_frame_for_ever", false, 2,
         "verlet-toy-record: lines line 1002: more than 1000 lines in a row name no new frame\n"}};
    for (const Case& c : cases) {
        TempDir dir;
        ASSERT_EQ(mkfifo((dir / "lines").c_str(), 0600), 0);
        pid_t writer = fork();
        if (writer == 0) {
            signal(SIGPIPE, SIG_DFL);
            std::FILE* out = std::fopen((dir / "lines").c_str(), "w");
            for (long frame = 0; out; ++frame)
                if (std::fprintf(out, "%ld 1 1\n", c.counting ? frame : 0L) < 0) break;
            _exit(0);
        }
        Result r = record({"--pointer", "lines", "--frames", "5", "--trace", "o.csv"}, dir.path);
        kill(writer, SIGKILL);
        waitpid(writer, nullptr, 0);
        EXPECT_EQ(r.status, c.status) << c.name << ": " << r.err;
        EXPECT_EQ(r.err, c.err) << c.name;
        if (c.status == 0) {
            EXPECT_EQ(readtrace(slurp(dir / "o.csv")).size(), 5u * size) << c.name;
        }
    }
}

// A run whose trace or GIF cannot fit where it goes is refused before it starts, with nothing
// written: here a file size limit of 1 MB (prlimit --fsize), under any disk's free space, and a
// run of 100000 frames that the pointer file sets.
TEST(RecorderRoom, OutputLargerThanItsRoomIsRefused) {
    struct Case {
        std::string output;
        std::string err;
    };
    // The least trace of 100000 frames: 20 lines a frame, each with the frame's digits (488890
    // digits over all frames), the circle's (30 a frame), three commas, a digit for each
    // coordinate and a line break: 24777800 bytes. The least GIF: 50000 frames of 22 bytes.
    const Case cases[] = {
        {"--trace=o.csv",
         "verlet-toy-record: --trace o.csv: 100000 frames take at least 25 MB, more than the "
         "1.0 MB it has room for\n"},
        {"--gif=o.gif",
         "verlet-toy-record: --gif o.gif: 100000 frames take at least 1.1 MB, more than the "
         "1.0 MB it has room for\n"},
        {"--png=o.png", ""}};
    for (const Case& c : cases) {
        TempDir dir;
        dir.write("p.txt", "0 1 1\n99999 2 2\n");
        std::set<std::string> before = dir.names();
        Child child("/usr/bin/prlimit",
                    {"--fsize=1000000", RECORDER, "--pointer", "p.txt", c.output},
                    Launch().in(dir.path));
        ASSERT_TRUE(child.started());
        if (c.err.empty()) {
            // A PNG is one picture, whatever the run: it starts.
            ASSERT_TRUE(outputsopen(dir, child, 1)) << c.output;
            continue;
        }
        Result r = finish(child);
        EXPECT_EQ(r.status, 2) << c.output;
        EXPECT_EQ(r.err, c.err) << c.output;
        EXPECT_EQ(dir.names(), before) << c.output;
    }
}

// ---- GIF and PNG -------------------------------------------------------------------------

// A GIF read back with giflib; closed again at the end.
struct ReadGif {
    explicit ReadGif(const std::string& path) {
        int code = 0;
        g = DGifOpenFileName(path.c_str(), &code);
        EXPECT_NE(g, nullptr) << GifErrorString(code);
        if (g && DGifSlurp(g) != GIF_OK) ADD_FAILURE() << GifErrorString(g->Error);
    }
    ~ReadGif() {
        int code = 0;
        if (g) DGifCloseFile(g, &code);
    }
    GifFileType* g = nullptr;
};

struct Rect {
    int left, top, width, height;
    bool operator==(const Rect& o) const {
        return left == o.left && top == o.top && width == o.width && height == o.height;
    }
};

std::ostream& operator<<(std::ostream& os, const Rect& r) {
    return os << r.left << "," << r.top << " " << r.width << "x" << r.height;
}

// The writer on a hand-made 8x6 picture, frame by frame: the first frame whole, then the
// rectangle around what changed, worked out by hand, and one pixel for a frame that changed
// nothing.
TEST(RecorderGifWriter, StoresTheChangedRectangle) {
    TempDir dir;
    std::FILE* out = std::fopen((dir / "o.gif").c_str(), "wb");
    ASSERT_NE(out, nullptr);
    Picture picture(8, 6);
    GifWriter writer;
    std::string error;
    ASSERT_TRUE(writer.begin(out, 8, 6, 2, error)) << error;
    struct Step {
        const char* what;
        std::function<void()> draw;
        Rect stored;
    };
    std::vector<Step> steps = {
        {"all black", [] {}, {0, 0, 8, 6}},
        {"pixels at 2,1 and 5,3",
         [&] { picture.line(2, 1, 2, 1), picture.line(5, 3, 5, 3); },
         {2, 1, 4, 3}},
        {"nothing changed", [] {}, {0, 0, 1, 1}},
        {"5,3 cleared, 7,5 drawn",
         [&] { picture.clear(), picture.line(2, 1, 2, 1), picture.line(7, 5, 7, 5); },
         {5, 3, 3, 3}},
        {"a column at x 0", [&] { picture.line(0, 0, 0, 5); }, {0, 0, 1, 6}},
    };
    for (Step& s : steps) {
        s.draw();
        ASSERT_TRUE(writer.add(picture, error)) << s.what << ": " << error;
    }
    ASSERT_TRUE(writer.finish(error)) << error;
    std::fclose(out);

    ReadGif gif(dir / "o.gif");
    ASSERT_NE(gif.g, nullptr);
    ASSERT_EQ(gif.g->ImageCount, static_cast<int>(steps.size()));
    // The last picture, as the frames pasted over each other give it.
    std::vector<std::uint8_t> shown(8 * 6, 0);
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const GifImageDesc& d = gif.g->SavedImages[i].ImageDesc;
        EXPECT_EQ((Rect{d.Left, d.Top, d.Width, d.Height}), steps[i].stored) << steps[i].what;
        paste(gif.g->SavedImages[i], shown, 8);
    }
    std::vector<std::uint8_t> want(8 * 6, 0);
    for (int y = 0; y < 6; ++y) want[y * 8] = 1;
    want[1 * 8 + 2] = want[5 * 8 + 7] = 1;
    EXPECT_EQ(shown, want);
}

// The whole program's GIF: every other frame, shown 2/100 s each, looping, each frame after the
// first a rectangle whose every edge holds a pixel it changed. With an odd number of frames the
// last frame is in it, so the frames pasted over each other give the PNG of that same run.
struct GifCase {
    int frames;
    int images;
};

class RecorderGif : public testing::TestWithParam<GifCase> {};

TEST_P(RecorderGif, PlaysEveryOtherFrame) {
    const GifCase c = GetParam();
    TempDir dir;
    Result r = record({"--frames", std::to_string(c.frames), "--gif", "o.gif", "--png", "o.png"},
                      dir.path);
    ASSERT_EQ(r.status, 0) << r.err;

    ReadGif gif(dir / "o.gif");
    GifFileType* g = gif.g;
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->SWidth, width);
    EXPECT_EQ(g->SHeight, height);
    ASSERT_NE(g->SColorMap, nullptr);
    ASSERT_EQ(g->SColorMap->ColorCount, 2);
    const GifColorType* colour = g->SColorMap->Colors;
    EXPECT_TRUE(colour[0].Red == 0 && colour[0].Green == 0 && colour[0].Blue == 0);
    EXPECT_TRUE(colour[1].Red == 255 && colour[1].Green == 255 && colour[1].Blue == 255);
    ASSERT_EQ(g->ImageCount, c.images);
    EXPECT_TRUE(loopsforever(g->SavedImages[0]));
    const GifImageDesc& d0 = g->SavedImages[0].ImageDesc;
    EXPECT_EQ((Rect{d0.Left, d0.Top, d0.Width, d0.Height}), (Rect{0, 0, width, height}));

    std::vector<std::uint8_t> shown(static_cast<std::size_t>(width) * height, 0);
    for (int i = 0; i < g->ImageCount; ++i) {
        GraphicsControlBlock gcb;
        ASSERT_EQ(DGifSavedExtensionToGCB(g, i, &gcb), GIF_OK) << "image " << i;
        EXPECT_EQ(gcb.DelayTime, 2) << "image " << i;
        EXPECT_EQ(gcb.DisposalMode, DISPOSE_DO_NOT) << "image " << i;
        EXPECT_EQ(gcb.TransparentColor, NO_TRANSPARENT_COLOR) << "image " << i;
        const SavedImage& image = g->SavedImages[i];
        const GifImageDesc& d = image.ImageDesc;
        ASSERT_TRUE(d.Left >= 0 && d.Top >= 0 && d.Width > 0 && d.Height > 0 &&
                    d.Left + d.Width <= width && d.Top + d.Height <= height)
            << "image " << i;
        std::vector<std::uint8_t> before = shown;
        paste(image, shown, width);
        if (i == 0 || (d.Width == 1 && d.Height == 1)) continue;
        auto changed = [&](int x, int y) {
            std::size_t at = static_cast<std::size_t>(y) * width + x;
            return shown[at] != before[at];
        };
        bool left = false, right = false, top = false, bottom = false;
        for (int y = d.Top; y < d.Top + d.Height; ++y) {
            left = left || changed(d.Left, y);
            right = right || changed(d.Left + d.Width - 1, y);
        }
        for (int x = d.Left; x < d.Left + d.Width; ++x) {
            top = top || changed(x, d.Top);
            bottom = bottom || changed(x, d.Top + d.Height - 1);
        }
        EXPECT_TRUE(left && right && top && bottom)
            << "image " << i << ": rectangle " << Rect{d.Left, d.Top, d.Width, d.Height}
            << " is wider than what changed";
    }

    if (c.frames % 2 == 0) return;
    std::vector<std::uint8_t> rgb = readpngrgb(dir / "o.png");
    ASSERT_EQ(rgb.size(), static_cast<std::size_t>(width) * height * 3);
    for (std::size_t i = 0; i < shown.size(); ++i)
        ASSERT_EQ(shown[i] ? 255 : 0, rgb[3 * i])
            << "pixel " << i % width << "," << i / width << " differs from the PNG's";
}

INSTANTIATE_TEST_SUITE_P(Frames, RecorderGif,
                         testing::Values(GifCase{1, 1}, GifCase{2, 1}, GifCase{41, 21}),
                         [](const testing::TestParamInfo<GifCase>& i) {
                             return std::to_string(i.param.frames) + "_frames";
                         });

// The PNG of the built-in run's frame 36, hashed as the determinism run hashes its pictures.
// Derived once from the program, whose pictures a test then still compared with frame() run in
// the test process pixel for pixel. A deliberate change to the scene changes it.
constexpr std::uint64_t expectedpng37 = 0x43c1bc5ffbffec85;

// The PNG is 8-bit RGB, 800x600, black and white, and the stored picture of the last frame.
TEST(RecorderPng, IsTheLastFrame) {
    const int frames = 37;
    TempDir dir;
    Result r = record({"--frames", std::to_string(frames), "--png", "o.png"}, dir.path);
    ASSERT_EQ(r.status, 0) << r.err;

    std::string file = slurp(dir / "o.png");
    ASSERT_GT(file.size(), 33u);
    EXPECT_EQ(file.compare(12, 4, "IHDR"), 0);
    EXPECT_EQ(file[24], 8) << "bit depth";
    EXPECT_EQ(file[25], 2) << "colour type: RGB";

    std::vector<std::uint8_t> rgb = readpngrgb(dir / "o.png");
    ASSERT_EQ(rgb.size(), static_cast<std::size_t>(width) * height * 3);
    Fnv hash;
    int white = 0;
    for (std::size_t i = 0; i < rgb.size(); i += 3) {
        std::uint32_t p = std::uint32_t{rgb[i]} << 16 | std::uint32_t{rgb[i + 1]} << 8 | rgb[i + 2];
        ASSERT_TRUE(p == Picture::black || p == Picture::white) << "pixel " << i / 3;
        white += p == Picture::white;
        hash.add(std::uint64_t{p});
    }
    EXPECT_GT(white, 1000) << "the last frame shows the circles";
    EXPECT_EQ(hash.value(), expectedpng37)
        << std::hex << "the picture hashes to 0x" << hash.value();
}

// A file's SCENE line places the scene of the C library it names, whatever the recorder's own:
// the recorder's PNG after a few frames is the picture of that library's scene run here, and
// each library's picture differs from the others'.
TEST(RecorderScene, PlacesTheSceneTheFileNames) {
    struct Case {
        const char* line;
        Library library;
    };
    const Case cases[] = {{"", ownlibrary()},
                          {"SCENE glibc\n", Library::glibc},
                          {"SCENE musl\n", Library::musl},
                          {"SCENE msvcrt\n", Library::msvcrt}};
    std::vector<std::vector<std::uint8_t>> seen;
    for (const Case& c : cases) {
        std::string what = c.line[0] ? c.line : "no SCENE line";
        TempDir dir;
        std::string file = std::string(c.line) + "0 250 420\n2 600 150 610 140\n4 600 150\n";
        dir.write("p.txt", file);
        Result r = record({"--pointer", "p.txt", "--png", "o.png"}, dir.path);
        ASSERT_EQ(r.status, 0) << what << ": " << r.err;
        std::vector<std::uint8_t> rgb = readpngrgb(dir / "o.png");
        ASSERT_EQ(rgb.size(), static_cast<std::size_t>(width) * height * 3) << what;

        FreshProcess::reset();
        PointerPath path;
        std::string error;
        ASSERT_TRUE(parsepointerpath(file, path, error)) << error;
        openwindow();
        Circles circles = startscene(c.library);
        replayframes(path, circles, 5);
        const Picture& picture = headless_picture();
        std::vector<std::uint8_t> want(static_cast<std::size_t>(width) * height);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                std::size_t i = static_cast<std::size_t>(y) * width + x;
                want[i] = picture.at(x, y) == Picture::black ? 0 : 255;
                ASSERT_EQ(rgb[3 * i], want[i]) << what << ": pixel " << x << "," << y;
            }
        FreshProcess::reset();
        seen.push_back(want);
    }
    EXPECT_EQ(seen[0], seen[static_cast<int>(ownlibrary()) + 1]);
    EXPECT_NE(seen[1], seen[2]) << "glibc's and musl's scenes";
    EXPECT_NE(seen[1], seen[3]) << "glibc's and msvcrt's scenes";
    EXPECT_NE(seen[2], seen[3]) << "musl's and msvcrt's scenes";
}

// ---- The page's GIF of a session's last frames ------------------------------------------------

// Each picture a GIF shows, in order, as its frames pasted over each other give them.
std::vector<std::vector<std::uint8_t>> gifpictures(const std::string& path) {
    ReadGif gif(path);
    std::vector<std::vector<std::uint8_t>> out;
    if (!gif.g) return out;
    std::vector<std::uint8_t> shown(static_cast<std::size_t>(width) * height, 0);
    for (int i = 0; i < gif.g->ImageCount; ++i) {
        GraphicsControlBlock gcb;
        EXPECT_EQ(DGifSavedExtensionToGCB(gif.g, i, &gcb), GIF_OK) << "image " << i;
        EXPECT_EQ(gcb.DelayTime, 2) << "image " << i;
        paste(gif.g->SavedImages[i], shown, width);
        out.push_back(shown);
    }
    if (gif.g->ImageCount > 0) {
        EXPECT_TRUE(loopsforever(gif.g->SavedImages[0]));
    }
    return out;
}

// The GIF of a session's last frames is the tail of the recorder's GIF of the whole pointer file,
// picture for picture, whether the file came in one piece or in pieces that split lines, and
// over successive GIFs of a session that goes on: the replay kept behind the session is never
// run past where the next GIF starts. The file steers through moves, a move between a frame's
// reads included.
struct SessionCase {
    const char* name;
    int last;                 // the frames a GIF covers
    std::size_t piece;        // the file is handed over in pieces of this many bytes
    std::vector<int> writes;  // a GIF after each of these many frames
};

void PrintTo(const SessionCase& c, std::ostream* os) {
    *os << c.name;
}

class RecorderSession : public testing::TestWithParam<SessionCase> {
protected:
    void SetUp() override { FreshProcess::reset(); }
    void TearDown() override { FreshProcess::reset(); }
};

TEST_P(RecorderSession, IsTheTailOfTheRecordersGif) {
    const SessionCase c = GetParam();
    const std::string file =
        "0 100 100\n7 700 500\n# a comment\n20 50 550 60 540\n21 50 550\n33 400 10\n47 10 590\n";
    TempDir dir;
    dir.write("p.txt", file);
    openwindow();
    GrowingSession session(c.last);
    std::string error;
    for (std::size_t at = 0; at < file.size(); at += c.piece)
        ASSERT_TRUE(session.add(std::string_view(file).substr(at, c.piece), error)) << error;
    for (int frames : c.writes) {
        std::string what = std::to_string(frames) + " frames";
        // The page saves an odd number of frames, one fewer than it followed when that was even.
        session.follow(frames % 2 == 1 ? frames + 1 : frames);
        std::FILE* out = std::fopen((dir / "s.gif").c_str(), "wb");
        ASSERT_NE(out, nullptr);
        ASSERT_TRUE(session.write(frames, out, error)) << what << ": " << error;
        ASSERT_EQ(std::fclose(out), 0);
        // The session's own pointer file, replayed to its end.
        dir.write("s.txt", session.pointerfile(frames));
        Result r = record({"--pointer", "s.txt", "--gif", "r.gif", "--png", "r.png"}, dir.path);
        ASSERT_EQ(r.status, 0) << what << ": " << r.err;
        auto whole = gifpictures(dir / "r.gif");
        auto tail = gifpictures(dir / "s.gif");
        // The recorder's GIF shows the even frames; the tail starts at the first even frame of
        // the last c.last.
        int first = std::max(frames - c.last, 0);
        std::size_t skip = static_cast<std::size_t>((first + 1) / 2);
        ASSERT_EQ(tail.size(), whole.size() - skip) << what;
        for (std::size_t i = 0; i < tail.size(); ++i)
            ASSERT_TRUE(tail[i] == whole[skip + i]) << what << ": picture " << i << " of the tail";
        // With an odd number of frames the GIF ends on the last frame, the recorder's PNG.
        if (frames % 2 == 0) continue;
        std::vector<std::uint8_t> rgb = readpngrgb(dir / "r.png");
        ASSERT_EQ(rgb.size(), tail.back().size() * 3) << what;
        for (std::size_t i = 0; i < tail.back().size(); ++i)
            ASSERT_EQ(tail.back()[i] ? 255 : 0, rgb[3 * i])
                << what << ": pixel " << i % width << "," << i / width << " differs from the PNG's";
    }
}

INSTANTIATE_TEST_SUITE_P(Sessions, RecorderSession,
                         testing::Values(SessionCase{"shorter_than_a_gif", 100, 1000, {41}},
                                         SessionCase{"odd_start", 20, 1000, {41}},
                                         SessionCase{"even_start", 20, 1000, {40}},
                                         SessionCase{"in_pieces", 20, 5, {41}},
                                         SessionCase{"going_on", 20, 7, {9, 21, 30, 55, 56}}),
                         [](const testing::TestParamInfo<SessionCase>& i) { return i.param.name; });

// The session's pointer file reaches exactly to its last frame, the changes in between kept and
// the frames after it left out, worked out by hand from the lines handed over.
TEST(RecorderSessionFile, EndsAtTheSessionsLastFrame) {
    const std::string given = "0 100 100\n7 700 500\n7 700 501\n20 50 550 60 540\n21 50 550\n";
    const std::string scene = std::string("SCENE ") + libraryname(ownlibrary()) + "\n";
    struct Case {
        int frames;
        std::string file;
    };
    const Case cases[] = {
        {1, "0 100 100\n"},
        {7, "0 100 100\n6 100 100\n"},
        {8, "0 100 100\n7 700 501\n"},
        {21, "0 100 100\n7 700 501\n20 50 550 60 540\n"},
        {41, "0 100 100\n7 700 501\n20 50 550 60 540\n21 50 550\n40 50 550\n"},
    };
    GrowingSession session(10);
    std::string error;
    ASSERT_TRUE(session.add(given, error)) << error;
    for (const Case& c : cases)
        EXPECT_EQ(session.pointerfile(c.frames), scene + c.file) << c.frames << " frames";
    GrowingSession unmoved(10);
    EXPECT_EQ(unmoved.pointerfile(5), scene + "4 0 0\n");
    EXPECT_EQ(unmoved.pointerfile(0), scene);
}

// A session whose scene restarted: each RESTART line goes into the saved file with the step of
// its frame or with a line of its own that repeats the reads before it, and none past the
// session's end; worked out by hand from the lines handed over.
TEST(RecorderSessionFile, CarriesEachRestart) {
    const std::string given =
        "0 100 100\nRESTART 5\n7 700 500\nRESTART 12\n12 300 300\nRESTART 30\n";
    const std::string scene = std::string("SCENE ") + libraryname(ownlibrary()) + "\n";
    struct Case {
        int frames;
        std::string file;
    };
    const Case cases[] = {
        {5, "0 100 100\n4 100 100\n"},
        {6, "0 100 100\nRESTART 5\n5 100 100\n"},
        {13, "0 100 100\nRESTART 5\n5 100 100\n7 700 500\nRESTART 12\n12 300 300\n"},
        {40,
         "0 100 100\nRESTART 5\n5 100 100\n7 700 500\nRESTART 12\n12 300 300\n"
         "RESTART 30\n30 300 300\n39 300 300\n"},
    };
    GrowingSession session(10);
    std::string error;
    ASSERT_TRUE(session.add(given, error)) << error;
    for (const Case& c : cases)
        EXPECT_EQ(session.pointerfile(c.frames), scene + c.file) << c.frames << " frames";
}

// The GIF of the last frames of a session that restarted, inside the GIF and before it, is the
// tail of the recorder's GIF of the session's own file.
TEST(RecorderSessionFile, RestartsReplayAsTheRecorderReplaysThem) {
    FreshProcess::reset();
    TempDir dir;
    openwindow();
    GrowingSession session(20);
    std::string error;
    ASSERT_TRUE(session.add("0 100 100\nRESTART 6\n7 700 500\nRESTART 30\n33 400 10\n", error))
        << error;
    const int frames = 41;
    session.follow(frames + 1);
    std::FILE* out = std::fopen((dir / "s.gif").c_str(), "wb");
    ASSERT_NE(out, nullptr);
    ASSERT_TRUE(session.write(frames, out, error)) << error;
    ASSERT_EQ(std::fclose(out), 0);
    dir.write("s.txt", session.pointerfile(frames));
    Result r = record({"--pointer", "s.txt", "--gif", "r.gif"}, dir.path);
    ASSERT_EQ(r.status, 0) << r.err;
    auto whole = gifpictures(dir / "r.gif");
    auto tail = gifpictures(dir / "s.gif");
    std::size_t skip = static_cast<std::size_t>((frames - 20 + 1) / 2);
    ASSERT_EQ(tail.size(), whole.size() - skip);
    for (std::size_t i = 0; i < tail.size(); ++i)
        ASSERT_TRUE(tail[i] == whole[skip + i]) << "picture " << i << " of the tail";
    FreshProcess::reset();
}

// A session that went back saves as it was played: the lines as they came, BACK lines and all,
// and a line for its last frame where the pointer rested since; the file for a link leaves out
// what the going back replaced. Worked out by hand from the lines handed over.
TEST(RecorderSessionFile, GoingBackSavesTheLinesAsTheyCame) {
    const std::string given =
        "0 100 100\n7 700 500\n9 700 500\nBACK 5\n5 300 300\n"
        "BACK 4\n4 100 100\n6 200 250 210 260\n";
    const std::string scene = std::string("SCENE ") + libraryname(ownlibrary()) + "\n";
    struct Case {
        int frames;
        std::string asplayed, link;
    };
    const Case cases[] = {
        {7, given, "0 100 100\n6 200 250 210 260\n"},
        {12, given + "11 200 250 210 260\n", "0 100 100\n6 200 250 210 260\n11 200 250 210 260\n"},
    };
    GrowingSession session(10);
    std::string error;
    ASSERT_TRUE(session.add(given, error)) << error;
    for (const Case& c : cases) {
        EXPECT_EQ(session.asplayed(c.frames), scene + c.asplayed) << c.frames << " frames";
        EXPECT_EQ(session.pointerfile(c.frames), scene + c.link) << c.frames << " frames, link";
    }
    GrowingSession named(10);
    ASSERT_TRUE(named.add("SCENE musl\n0 1 2\n", error)) << error;
    EXPECT_EQ(named.asplayed(3), "SCENE musl\n0 1 2\n2 1 2\n");
    GrowingSession unmoved(10);
    EXPECT_EQ(unmoved.asplayed(5), scene + "4 0 0\n");
    EXPECT_EQ(unmoved.asplayed(0), scene);
}

// A session that goes back past the replay kept behind it (BACK lines, far back and near)
// saves a GIF of the session it became, that of a session that played the same frames straight
// through, which ends on the recorder's picture of the file as it was played; the file for a
// link is the straight session's.
TEST(RecorderSessionFile, GoingBackSavesAsTheSessionItBecame) {
    FreshProcess::reset();
    TempDir dir;
    openwindow();
    auto line = [](int f, int turn) {
        return std::to_string(f) + " " + std::to_string((f * (3 + turn)) % 800) + " " +
               std::to_string((f * (7 + turn)) % 600) + "\n";
    };
    std::string wentback;
    for (int f = 0; f < 20000; ++f) wentback += line(f, 0);
    wentback += "BACK 9000\n";
    for (int f = 9000; f < 9100; ++f) wentback += line(f, 1);
    wentback += "BACK 9050\n";
    for (int f = 9050; f < 9141; ++f) wentback += line(f, 2);
    const int frames = 9141;
    std::string error;
    std::vector<std::vector<std::uint8_t>> gifs[2];
    std::string files[2], played;
    for (int which = 0; which < 2; ++which) {
        GrowingSession session(20);
        if (which == 0) {
            // Followed as far as the session first went, then handed the rest.
            std::size_t cut = wentback.find("BACK");
            ASSERT_TRUE(session.add(wentback.substr(0, cut), error)) << error;
            session.follow(20000);
            ASSERT_TRUE(session.add(wentback.substr(cut), error)) << error;
        } else {
            std::string whole;
            for (int f = 0; f < 9000; ++f) whole += line(f, 0);
            for (int f = 9000; f < 9050; ++f) whole += line(f, 1);
            for (int f = 9050; f < 9141; ++f) whole += line(f, 2);
            ASSERT_TRUE(session.add(whole, error)) << error;
        }
        session.follow(frames + 1);
        std::string name = which == 0 ? "back.gif" : "straight.gif";
        std::FILE* out = std::fopen((dir / name).c_str(), "wb");
        ASSERT_NE(out, nullptr);
        ASSERT_TRUE(session.write(frames, out, error)) << name << ": " << error;
        ASSERT_EQ(std::fclose(out), 0);
        gifs[which] = gifpictures(dir / name);
        files[which] = session.pointerfile(frames);
        if (which == 0) played = session.asplayed(frames);
    }
    ASSERT_EQ(gifs[0].size(), 10u);
    EXPECT_TRUE(gifs[0] == gifs[1]) << "the GIFs differ";
    EXPECT_EQ(files[0], files[1]);
    EXPECT_EQ(played, std::string("SCENE ") + libraryname(ownlibrary()) + "\n" + wentback);
    // Its last frame, 9140, is even: the GIF's last picture.
    dir.write("played.txt", played);
    Result r = record({"--pointer", "played.txt", "--png", "played.png"}, dir.path);
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<std::uint8_t> rgb = readpngrgb(dir / "played.png");
    ASSERT_EQ(rgb.size(), gifs[0].back().size() * 3);
    for (std::size_t i = 0; i < gifs[0].back().size(); ++i)
        ASSERT_EQ(gifs[0].back()[i] ? 255 : 0, rgb[3 * i])
            << "pixel " << i % width << "," << i / width << " differs from the PNG's";
    FreshProcess::reset();
}

// A GIF of a session that has not begun, or one that would start before the replay kept behind
// the session (which follows it one frame more than a GIF's length behind), is refused with the
// reason; a line no pointer file holds is refused with the reader's words.
TEST(RecorderSessionFaults, SaysWhyNoGifCanBeMade) {
    FreshProcess::reset();
    openwindow();
    TempDir dir;
    std::FILE* out = std::fopen((dir / "s.gif").c_str(), "wb");
    ASSERT_NE(out, nullptr);
    std::string error;
    GrowingSession session(10);
    EXPECT_FALSE(session.write(0, out, error));
    EXPECT_EQ(error, "nothing has been played yet");
    session.follow(50);
    EXPECT_TRUE(session.write(49, out, error)) << error;
    EXPECT_FALSE(session.write(48, out, error));
    EXPECT_EQ(error, "cannot go back to frame 38: the replay has run to frame 39");
    EXPECT_FALSE(session.add("0 1 2\n1 800 0\n", error));
    EXPECT_EQ(error, "line 2: X 800 is outside the window (0..799)");
    std::fclose(out);
    FreshProcess::reset();
}

}  // namespace
