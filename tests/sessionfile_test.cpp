// Session files as the three programs that play them decide: the toy's --replay and the
// recorder's --pointer run as real programs, and the page's reader fed the file in pieces as the
// page hands it over. One table of good and bad files, one verdict for each file from all three;
// and a session longer than an hour, in the lines the toy's --record writes, played by each.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "shared/framereads.h"
#include "shared/pointerfile.h"
#include "tests/child.h"
#include "tests/tempdir.h"

namespace {

struct Ran {
    int status;
    std::string err;
};

// A program in `dir` with no display at all: the toy then reads its file and, when it takes it,
// fails at its first drawing as it does without a window.
Ran run(const std::string& program, const std::vector<std::string>& args, const std::string& dir) {
    Launch how;
    how.env = {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"};
    how.dir = dir;
    Child child(program, args, how);
    std::optional<int> status = child.wait(std::chrono::minutes(2));
    return {status ? shellstatus(*status) : -1, child.err()};
}

// A file the toy took plays in a window, and with no display the kit's one line says why there is
// none; a file it refused is the toy's own line instead.
bool triedwindow(const std::string& err) {
    return err.rfind("Error: ", 0) == 0 && err.find('\n') == err.size() - 1;
}

// The piece the page hands over at a time (web/index.html), and smaller ones that cut lines,
// a byte order mark and CRLF apart.
const std::size_t pagepiece = 1 << 20;
const std::size_t pieces[] = {pagepiece, 4096, 7, 1};

// What the page's reader says of `text` read in pieces of `size` bytes: empty when it plays it.
std::string pageverdict(std::string_view text, std::size_t size, PointerPath& path) {
    PointerFileStream stream;
    std::string error;
    for (std::size_t at = 0; at < text.size(); at += size)
        if (!stream.add(text.substr(at, size), error)) return error;
    if (!stream.end(error)) return error;
    path = stream.path();
    return "";
}

std::string repeated(const std::string& line, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += line;
    return out;
}

// UTF-16 of plain ASCII text, little- or big-endian, after its byte order mark.
std::string utf16(const std::string& text, bool little) {
    std::string out = little ? "\xff\xfe" : "\xfe\xff";
    for (char c : text) {
        out += little ? c : '\0';
        out += little ? '\0' : c;
    }
    return out;
}

struct Verdict {
    const char* name;
    std::string text;
    // After the file's name: empty when every program plays the file.
    std::string error;
};

std::vector<Verdict> verdicts() {
    const std::string header = "SCENE glibc\n0 400 300\n";
    return {
        {"a recording", "SCENE glibc\n0 400 300\nRESTART 5\n5 400 300\n9 1 2 3 4\n", ""},
        {"crlf", "SCENE glibc\r\n0 1 2\r\n3 4 5\r\n", ""},
        {"utf-8 byte order mark",
         "\xef\xbb\xbf"
         "0 1 2\n",
         ""},
        {"no line break at the end", "0 1 2\n5 3 4", ""},
        {"a comment in latin-1", "0 1 2 # caf\xe9\n", ""},
        {"a thousand blank lines", "0 1 2\n" + repeated("\n", 1000) + "1 1 2\n", ""},
        {"past an hour", header + "360000 1 2\n", ""},
        {"a restart past an hour", header + "RESTART 360000\n360001 1 2\n", ""},
        {"a line of 4096 bytes", "0 1 2" + std::string(4091, ' ') + "\n", ""},
        {"utf-16 little-endian", utf16("0 1 2\n", true),
         "line 1: FRAME '\\xff\\xfe0\\x00' is not an integer"},
        {"utf-16 big-endian", utf16("0 1 2\n", false),
         "line 1: FRAME '\\xfe\\xff\\x000\\x00' is not an integer"},
        {"nul bytes", "0 1 2\n" + std::string(3, '\0') + "\n",
         "line 2: expected FRAME X Y or FRAME X Y X2 Y2, three or five integers, but found 1 "
         "word"},
        {"5000 blank lines", repeated("\n", 5000) + "0 1 2\n",
         "line 1001: more than 1000 lines in a row name no new frame"},
        {"1001 restarts at frame 0", header + repeated("RESTART 0\n", 1001),
         "line 1003: more than 1000 lines in a row name no new frame"},
        {"a line of 4097 bytes", "0 1 2\n0 1 2" + std::string(4092, ' ') + "\n",
         "line 2: longer than 4096 bytes"},
        {"a megabyte of zero bytes", std::string(1 << 20, '\0'), "line 1: longer than 4096 bytes"},
        {"empty", "", "names no frame: nothing was recorded in it"},
        {"comments only", "SCENE glibc\n# nothing yet\n\n",
         "names no frame: nothing was recorded in it"},
        {"outside the window", "0 800 2\n", "line 1: X 800 is outside the window (0..799)"},
        {"frames going back", "5 1 2\n4 1 2\n",
         "line 2: FRAME 4 comes after FRAME 5 on line 1; frames must not decrease"},
        {"a frame before a restart", "RESTART 6\n5 1 1\n",
         "line 2: FRAME 5 comes after RESTART 6 on line 1; frames must not decrease"},
        {"past a day", header + "8640000 1 2\n",
         "line 3: FRAME 8640000 is past a day of play, the longest replay (8640000 frames)"},
        {"a restart past a day", header + "RESTART 8640000\n",
         "line 3: RESTART 8640000 is past a day of play, the longest replay (8640000 frames)"},
        {"going back", header + "9 5 5\nBACK 4\n4 1 1\n6 2 2\n", ""},
        {"going back twice, a restart between",
         header + "10 2 2\nBACK 8\nRESTART 8\n8 3 3\nBACK 3\n3 4 4\n", ""},
        {"going back to a frame the pointer rested on", header + "BACK 50\n50 2 2\n", ""},
        {"a frame before the one gone back to", header + "9 2 2\nBACK 5\n4 1 1\n",
         "line 5: FRAME 4 comes after BACK 5 on line 4; frames must not decrease"},
        {"back without a frame", header + "BACK\n",
         "line 3: expected BACK FRAME, one integer, but found 0 words"},
        {"back to a negative frame", header + "BACK -1\n",
         "line 3: BACK -1 is negative; frames count from 0"},
        {"back to no integer", "BACK x\n", "line 1: BACK 'x' is not an integer"},
        {"back before every frame", header + "BACK 0\n",
         "names no frame: nothing was recorded in it"},
        {"back past a day", header + "BACK 8640001\n",
         "line 3: BACK 8640001 is past a day of play, the longest replay (8640000 frames)"},
        {"1002 backs to one frame", header + "5 1 1\n" + repeated("BACK 5\n", 1002),
         "line 1005: more than 1000 lines in a row name no new frame"},
    };
}

TEST(SessionFileVerdicts, TheToyTheRecorderAndThePageAgree) {
    for (const Verdict& v : verdicts()) {
        SCOPED_TRACE(v.name);
        TempDir dir;
        dir.write("s.txt", v.text);
        bool good = v.error.empty();

        Ran toy = run(TOY, {"--replay", "s.txt"}, dir.path);
        if (good) {
            EXPECT_EQ(toy.status, 1) << toy.err;
            EXPECT_TRUE(triedwindow(toy.err)) << toy.err;
        } else {
            EXPECT_EQ(toy.status, 2);
            EXPECT_EQ(toy.err, "verlet-toy: s.txt " + v.error + "\n");
        }

        Ran recorder = run(RECORDER, {"--pointer", "s.txt", "--png", "o.png"}, dir.path);
        EXPECT_EQ(recorder.status, good ? 0 : 2) << recorder.err;
        EXPECT_EQ(recorder.err, good ? "" : "verlet-toy-record: s.txt " + v.error + "\n");
        std::set<std::string> left = {"s.txt"};
        if (good) left.insert("o.png");
        EXPECT_EQ(dir.names(), left);

        for (std::size_t size : pieces) {
            PointerPath path;
            EXPECT_EQ(pageverdict(v.text, size, path), v.error) << "in pieces of " << size;
        }
    }
}

// What a file that goes back holds for a replay: the steps and restarts before each BACK line's
// frame, then what the lines after it say, and the session's last frame, worked out by hand.
TEST(SessionFileBack, LaterLinesReplaceWhatFollowedTheFrame) {
    struct Step {
        int frame, x, y;
    };
    struct Case {
        const char* name;
        std::string text;
        std::vector<Step> steps;
        std::vector<int> restarts;
        int lastframe;
        std::vector<int> backs;
    };
    const Case cases[] = {
        {"no back: as it always was",
         "0 1 1\nRESTART 4\n4 2 2\n9 3 3\n",
         {{0, 1, 1}, {4, 2, 2}, {9, 3, 3}},
         {4},
         9,
         {}},
        {"back over a step and a restart",
         "0 1 1\nRESTART 4\n4 2 2\n9 3 3\nBACK 4\n4 5 5\n",
         {{0, 1, 1}, {4, 5, 5}},
         {},
         4,
         {4}},
        {"back onto a rest, the frames up to it reached",
         "0 1 1\nBACK 30\n30 1 1\n",
         {{0, 1, 1}},
         {},
         30,
         {30}},
        {"back alone: the session ends before the frame",
         "0 1 1\n7 2 2\nBACK 5\n",
         {{0, 1, 1}},
         {},
         4,
         {5}},
        {"back, then back further, then on",
         "0 1 1\n5 2 2\n9 3 3\nBACK 8\n8 4 4\nBACK 2\n2 6 6\nRESTART 3\n3 6 6\n20 7 7\n",
         {{0, 1, 1}, {2, 6, 6}, {20, 7, 7}},
         {3},
         20,
         {8, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PointerPath path;
        EXPECT_EQ(pageverdict(c.text, pagepiece, path), "");
        ASSERT_EQ(path.steps.size(), c.steps.size());
        for (std::size_t i = 0; i < c.steps.size(); ++i) {
            EXPECT_EQ(path.steps[i].frame, c.steps[i].frame) << "step " << i;
            EXPECT_EQ(path.steps[i].x, c.steps[i].x) << "step " << i;
            EXPECT_EQ(path.steps[i].y2, c.steps[i].y) << "step " << i;
        }
        EXPECT_EQ(path.restarts, c.restarts);
        EXPECT_EQ(path.lastframe, c.lastframe);
        EXPECT_EQ(path.backs, c.backs);
    }
}

// The toy's writer puts a BACK line before the frame gone back to, after the reads of the frames
// before it, and the lines after it go on from there.
TEST(SessionFileBack, WrittenBeforeTheFrameGoneBackTo) {
    PointerFileText lines;
    std::string text;
    FrameReads back{3, 7, 8, 7, 8, true};
    back.back = true;
    lines.add({{0, 1, 1, 1, 1}, {5, 2, 2, 2, 2}, back, {4, 9, 9, 9, 9}}, 12, text);
    EXPECT_EQ(text, "0 1 1\n5 2 2\nBACK 3\nRESTART 3\n3 7 8\n4 9 9\n11 9 9\n");
}

// A recording that went back plays in the recorder as the session it ended as: its trace is the
// trace of the file with what was gone back over left out, and so are its picture and its GIF.
TEST(SessionFileBack, TheRecorderPlaysTheSessionItEndedAs) {
    std::string wentback = "SCENE glibc\n";
    std::string straight = wentback;
    for (int f = 0; f < 300; ++f) {
        std::string line = std::to_string(f) + " " + std::to_string(100 + f) + " " +
                           std::to_string(500 - f) + "\n";
        wentback += line;
        if (f < 200) straight += line;
    }
    wentback += "BACK 200\n";
    for (int f = 200; f < 260; ++f) {
        std::string line =
            std::to_string(f) + " " + std::to_string(700 - f) + " " + std::to_string(f) + "\n";
        wentback += line;
        straight += line;
    }
    TempDir dir;
    dir.write("back.txt", wentback);
    dir.write("straight.txt", straight);
    for (const char* file : {"back.txt", "straight.txt"}) {
        std::string name = std::string(file).substr(0, std::string(file).find('.'));
        Ran r = run(RECORDER,
                    {"--pointer", file, "--trace", name + ".csv", "--png", name + ".png", "--gif",
                     name + ".gif"},
                    dir.path);
        EXPECT_EQ(r.status, 0) << file << ": " << r.err;
    }
    EXPECT_FALSE(slurp(dir / "straight.csv").empty());
    EXPECT_EQ(slurp(dir / "back.csv"), slurp(dir / "straight.csv"));
    EXPECT_EQ(slurp(dir / "back.png"), slurp(dir / "straight.png"));
    EXPECT_EQ(slurp(dir / "back.gif"), slurp(dir / "straight.gif"));
}

// ---- A session longer than an hour ------------------------------------------------------------

// A session of `frames` frames as the toy's --record writes it, through the toy's own writer: the
// pointer moving every frame for the first ten seconds and a tenth of a second in every minute,
// resting between, and the scene started over at each frame of `restarts`.
std::string recorded(int frames, const std::vector<int>& restarts) {
    std::string text = sceneline(Library::glibc);
    PointerFileText lines;
    std::vector<FrameReads> taken;
    for (int f = 0; f < frames; ++f) {
        bool moving = f < 1000 || f % 6000 < 10;
        bool restart = std::find(restarts.begin(), restarts.end(), f) != restarts.end();
        if (!moving && !restart) continue;
        int x = 100 + f % 600, y = 100 + (f / 7) % 400;
        taken.push_back(FrameReads{f, x, y, x, moving ? y + 1 : y, restart});
        // The writer takes the kit's record a quarter of a second at a time.
        if (taken.size() == 25) {
            lines.add(taken, f + 1, text);
            taken.clear();
        }
    }
    lines.add(taken, frames, text);
    return text;
}

// An hour and a quarter of play, restarted at the hour's very frame, plays in each program: the
// toy takes it, the recorder runs to its last frame (the picture of --frames with the file's
// length), and the page's reader keeps its last frame and its restarts.
TEST(SessionFileLong, LongerThanAnHourPlaysInEveryProgram) {
    const int frames = 450000;
    const std::vector<int> restarts = {1234, 360000};
    std::string text = recorded(frames, restarts);
    ASSERT_NE(text.find("\nRESTART 360000\n"), std::string::npos);
    ASSERT_NE(text.find("\n449999 "), std::string::npos) << "the last frame has a line";
    TempDir dir;
    dir.write("long.txt", text);

    Ran toy = run(TOY, {"--replay", "long.txt"}, dir.path);
    EXPECT_EQ(toy.status, 1) << toy.err;
    EXPECT_TRUE(triedwindow(toy.err)) << toy.err;

    Ran whole = run(RECORDER, {"--pointer", "long.txt", "--png", "whole.png"}, dir.path);
    EXPECT_EQ(whole.status, 0) << whole.err;
    Ran asked =
        run(RECORDER,
            {"--pointer", "long.txt", "--frames", std::to_string(frames), "--png", "asked.png"},
            dir.path);
    EXPECT_EQ(asked.status, 0) << asked.err;
    EXPECT_FALSE(slurp(dir / "whole.png").empty());
    EXPECT_EQ(slurp(dir / "whole.png"), slurp(dir / "asked.png"));

    for (std::size_t size : {pagepiece, std::size_t{4093}}) {
        PointerPath path;
        EXPECT_EQ(pageverdict(text, size, path), "") << "in pieces of " << size;
        EXPECT_EQ(path.lastframe, frames - 1);
        EXPECT_EQ(path.restarts, restarts);
    }
}

// A session's length reaches the day's bound only at the bound itself: a file whose last frame is
// a day's last frame plays in the page's reader and the toy; one frame more is refused by both,
// naming the line.
TEST(SessionFileLong, ADayIsTheLongestReplay) {
    struct Case {
        const char* name;
        int last;
        std::string error;
    };
    const Case cases[] = {
        {"a day", longestreplay - 1, ""},
        {"a day and a frame", longestreplay,
         "line 3: FRAME 8640000 is past a day of play, the longest replay (8640000 frames)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string text = "SCENE glibc\n0 400 300\n" + std::to_string(c.last) + " 400 300\n";
        TempDir dir;
        dir.write("s.txt", text);
        Ran toy = run(TOY, {"--replay", "s.txt"}, dir.path);
        EXPECT_EQ(toy.status, c.error.empty() ? 1 : 2) << toy.err;
        if (!c.error.empty()) {
            EXPECT_EQ(toy.err, "verlet-toy: s.txt " + c.error + "\n");
            // A day's run takes the recorder half a minute: only its refusal is run here.
            Ran recorder = run(RECORDER, {"--pointer", "s.txt", "--png", "o.png"}, dir.path);
            EXPECT_EQ(recorder.status, 2);
            EXPECT_EQ(recorder.err, "verlet-toy-record: s.txt " + c.error + "\n");
        }
        PointerPath path;
        EXPECT_EQ(pageverdict(text, pagepiece, path), c.error);
    }
}

// The toy's writer ends a session's lines at the longest replay's last frame, and says so, so
// that whatever the toy records, every program plays.
TEST(SessionFileLong, TheWriterStopsAtADay) {
    struct Case {
        const char* name;
        std::vector<FrameReads> reads;
        int ended;
        std::string lines;
        bool more;
    };
    const Case cases[] = {
        {"a day ended", {{100, 1, 2, 1, 2, false}}, 8640000, "100 1 2\n8639999 1 2\n", true},
        {"a frame past a day",
         {{100, 1, 2, 1, 2, false}},
         8640001,
         "100 1 2\n8639999 1 2\n",
         false},
        {"reads past a day",
         {{8639998, 1, 2, 1, 2, false}, {8639999, 3, 4, 5, 6, true}, {8640000, 7, 8, 7, 8, true}},
         8640005,
         "8639998 1 2\nRESTART 8639999\n8639999 3 4 5 6\n",
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PointerFileText lines;
        std::string text;
        EXPECT_EQ(lines.add(c.reads, c.ended, text), c.more);
        EXPECT_EQ(text, c.lines);
        PointerPath path;
        std::string error;
        EXPECT_TRUE(readpointertext(sceneline(Library::glibc) + text, 0, path, error)) << error;
        EXPECT_EQ(path.lastframe, longestreplay - 1);
    }
}

}  // namespace
