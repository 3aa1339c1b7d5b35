// The toy's command line, run as a program with no display: --help and --version answer on
// standard output; every mistake is one line and status 2 before any window is tried; a
// recording whose window never opened leaves its file as it was.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/child.h"
#include "tests/tempdir.h"

namespace fs = std::filesystem;

namespace {

struct Ran {
    int status;
    std::string out, err;
};

// The toy in `dir` with no display at all, so that only the command line can end it before
// the window is tried.
Ran toy(const std::vector<std::string>& args, const std::string& dir,
        const std::string& program = TOY, bool nobody = false) {
    Launch how;
    how.env = {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"};
    how.dir = dir;
    if (nobody) how.as(65534);
    Child child(program, args, how);
    auto status = child.wait(std::chrono::seconds(60));
    return {status ? shellstatus(*status) : -1, child.out(), child.err()};
}

// What the toy says with no display: one line, the kit's reason, and nothing after it.
bool onenowindowline(const std::string& err) {
    return err.rfind("Error: ", 0) == 0 && err.find('\n') == err.size() - 1;
}

std::string joined(const std::vector<std::string>& args) {
    std::string s;
    for (const std::string& a : args) s += (s.empty() ? "'" : " '") + a + "'";
    return s;
}

struct Answer {
    const char* name;
    std::vector<std::string> args;
    std::string starts;  // how standard output starts
};

void PrintTo(const Answer& c, std::ostream* os) {
    *os << c.name;
}

class ToyAnswers : public testing::TestWithParam<Answer> {};

// --help and --version answer at once whatever else is on the line, and touch no file.
TEST_P(ToyAnswers, OnStandardOutputWithStatusZero) {
    const Answer& c = GetParam();
    TempDir dir;
    Ran r = toy(c.args, dir.path);
    EXPECT_EQ(r.status, 0) << joined(c.args) << ": " << r.err;
    EXPECT_EQ(r.out.rfind(c.starts, 0), 0u) << joined(c.args) << ": " << r.out;
    EXPECT_EQ(r.err, "") << joined(c.args);
    EXPECT_TRUE(dir.names().empty()) << joined(c.args);
}

const std::string helpstart =
    "An interactive 2-D physics toy: twenty falling circles that follow the pointer.\n"
    "Usage: ";

INSTANTIATE_TEST_SUITE_P(
    Table, ToyAnswers,
    testing::Values(Answer{"help", {"--help"}, helpstart}, Answer{"help_short", {"-h"}, helpstart},
                    Answer{"help_wins", {"--record", "s.txt", "--help"}, helpstart},
                    Answer{"version", {"--version"}, "verlet-toy 0.1.0\n"},
                    Answer{"version_wins", {"--version", "--record=s.txt"}, "verlet-toy 0.1.0\n"}),
    [](const testing::TestParamInfo<Answer>& i) { return i.param.name; });

TEST(ToyHelp, NamesTheOptionAndTheExitStatuses) {
    TempDir dir;
    Ran r = toy({"--help"}, dir.path);
    for (const char* part :
         {"--record FILE", "--replay FILE", "--zoom N", "--version",
          "verlet-toy-record --pointer FILE", "Keys in the window:",
          "R            start the scene over", "Space        pause", "Right or .   one frame",
          "Esc          close the window", "F11", "Exit status: 0 the window was closed"})
        EXPECT_NE(r.out.find(part), std::string::npos) << part << " missing from\n" << r.out;
    Ran v = toy({"--version"}, dir.path);
    EXPECT_EQ(v.out, "verlet-toy 0.1.0\n");
}

// The keys' table keeps to its columns: every line of it is a key's, indented, none carried
// over to the left edge; Esc in full screen is told apart.
TEST(ToyHelp, ListsTheKeysEachOnItsOwnIndentedLine) {
    TempDir dir;
    Ran r = toy({"--help"}, dir.path);
    std::size_t from = r.out.find("Keys in the window:\n");
    ASSERT_NE(from, std::string::npos) << r.out;
    std::istringstream lines(r.out.substr(from));
    std::string line;
    std::getline(lines, line);
    std::vector<std::string> keys;
    while (std::getline(lines, line) && line.rfind("  ", 0) == 0) keys.push_back(line);
    // R, Space, the step, the step back, the pace, Home and End, PgUp and PgDn, Esc, F11.
    ASSERT_EQ(keys.size(), 9u) << r.out;
    EXPECT_EQ(line.rfind("The window's title says", 0), 0u) << line;
    EXPECT_EQ(keys[7].rfind("  Esc", 0), 0u) << keys[7];
    EXPECT_EQ(keys[7].find("leave full screen first"), keys[7].size() - 24) << keys[7];
    EXPECT_EQ(keys[8].rfind("  F11", 0), 0u) << keys[8];
}

// An 80-column terminal shows every line of the help whole: the option's description goes on
// under its column, and no line, blank or not, is wider than 80.
TEST(ToyHelp, FitsEightyColumns) {
    TempDir dir;
    Ran r = toy({"--help"}, dir.path);
    std::istringstream lines(r.out);
    std::string line;
    int n = 0;
    while (std::getline(lines, line)) {
        ++n;
        EXPECT_LE(line.size(), 80u) << "line " << n << ": " << line;
    }
    EXPECT_NE(r.out.find("\n                verlet-toy-record --pointer FILE"), std::string::npos)
        << r.out;
}

struct Mistake {
    const char* name;
    std::vector<std::string> args;
    std::string message;
};

void PrintTo(const Mistake& c, std::ostream* os) {
    *os << c.name;
}

class ToyMistakes : public testing::TestWithParam<Mistake> {};

// One line and status 2, before any window is tried (without a display that would end in
// status 1), and the folder as it was.
TEST_P(ToyMistakes, OneLineAndStatusTwo) {
    const Mistake& c = GetParam();
    TempDir dir;
    fs::create_directory(dir / "sub");
    std::ofstream(dir / "old.txt") << "0 1 2\n";
    std::set<std::string> before = dir.names();
    Ran r = toy(c.args, dir.path);
    EXPECT_EQ(r.status, 2) << joined(c.args);
    EXPECT_EQ(r.err, "verlet-toy: " + c.message + "\n") << joined(c.args);
    EXPECT_EQ(r.out, "") << joined(c.args);
    EXPECT_EQ(dir.names(), before) << joined(c.args);
    EXPECT_EQ(slurp(dir / "old.txt"), "0 1 2\n") << joined(c.args);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ToyMistakes,
    testing::Values(
        Mistake{"unknown_option", {"--bogus"}, "unknown option '--bogus' (see --help)"},
        Mistake{"unknown_short", {"-x"}, "unknown option '-x' (see --help)"},
        Mistake{"argument", {"s.txt"}, "unexpected argument 's.txt' (see --help)"},
        Mistake{"control_characters", {"--a\x1b[2J"}, "unknown option '--a\\x1b[2J' (see --help)"},
        Mistake{"record_no_value", {"--record"}, "--record needs a value"},
        Mistake{"record_empty", {"--record="}, "--record needs a value"},
        // An empty value after '=' is no value: the next argument is not taken for it.
        Mistake{"record_empty_then_name", {"--record=", "x.txt"}, "--record needs a value"},
        // A name starting with '-' goes after '=' (as --record=-odd.txt), never as the next word.
        Mistake{
            "record_dash_name", {"--record", "-odd.txt"}, "unknown option '-odd.txt' (see --help)"},
        Mistake{"record_twice", {"--record", "a.txt", "--record=b.txt"}, "--record given twice"},
        Mistake{"zoom_no_value", {"--zoom"}, "--zoom needs a value"},
        Mistake{"zoom_empty", {"--zoom="}, "--zoom needs a value"},
        Mistake{"zoom_empty_then_number", {"--zoom=", "2"}, "--zoom needs a value"},
        Mistake{"zoom_zero", {"--zoom", "0"}, "--zoom takes a whole number from 1 to 16, not '0'"},
        Mistake{
            "zoom_too_large", {"--zoom=17"}, "--zoom takes a whole number from 1 to 16, not '17'"},
        Mistake{"zoom_fraction",
                {"--zoom", "1.5"},
                "--zoom takes a whole number from 1 to 16, not '1.5'"},
        Mistake{"zoom_word", {"--zoom", "x"}, "--zoom takes a whole number from 1 to 16, not 'x'"},
        Mistake{"zoom_twice", {"--zoom", "2", "--zoom=3"}, "--zoom given twice"},
        Mistake{"help_with_value", {"--help=1"}, "--help takes no value"},
        Mistake{"version_with_value", {"--version=x"}, "--version takes no value"},
        Mistake{"after_double_dash",
                {"--", "--record", "s.txt"},
                "unexpected argument '--record' (see --help)"},
        Mistake{"record_into_folder", {"--record", "sub"}, "cannot write sub: it is a directory"},
        Mistake{"record_missing_folder",
                {"--record", "none/s.txt"},
                "cannot write none/s.txt: No such file or directory"},
        Mistake{"replay_no_value", {"--replay"}, "--replay needs a value"},
        Mistake{"replay_empty", {"--replay="}, "--replay needs a value"},
        Mistake{"replay_empty_then_name", {"--replay=", "old.txt"}, "--replay needs a value"},
        Mistake{
            "replay_twice", {"--replay", "old.txt", "--replay=old.txt"}, "--replay given twice"},
        Mistake{"replay_and_record",
                {"--replay", "old.txt", "--record", "s.txt"},
                "--record and --replay go apart: a replay plays a recorded session, with nothing "
                "new to record"},
        Mistake{"replay_missing",
                {"--replay", "none.txt"},
                "cannot read none.txt: No such file or directory"},
        Mistake{"replay_folder", {"--replay", "sub"}, "cannot read sub: Is a directory"},
        Mistake{"record_dangling_link_folder",
                {"--record", "sub/none/s.txt"},
                "cannot write sub/none/s.txt: No such file or directory"}),
    [](const testing::TestParamInfo<Mistake>& i) { return i.param.name; });

// --zoom reads its number by the rule every number of both programs follows: decimal digits,
// leading zeros meaning nothing, no sign, space or other base. A number taken gets as far as the
// window (none here: status 1), a number refused is one line and status 2.
TEST(ToyZoomNumber, FollowsTheOneRuleForNumbers) {
    struct Case {
        const char* text;
        bool taken;
    };
    const Case cases[] = {
        {"1", true},
        {"16", true},
        {"01", true},
        {"016", true},
        {"0000000000000000002", true},
        {"0", false},
        {"00", false},
        {"17", false},
        {"017", false},
        {"+2", false},
        {"-2", false},
        {" 2", false},
        {"2 ", false},
        {"0x2", false},
        {"2.0", false},
        {"1e1", false},
        {"99999999999999999999", false},
    };
    TempDir dir;
    for (const Case& c : cases) {
        Ran r = toy({"--zoom", c.text}, dir.path);
        if (c.taken) {
            EXPECT_EQ(r.status, 1) << "--zoom '" << c.text << "': " << r.err;
            EXPECT_EQ(r.err.find("--zoom"), std::string::npos) << "--zoom '" << c.text << "'";
        } else {
            EXPECT_EQ(r.status, 2) << "--zoom '" << c.text << "'";
            EXPECT_EQ(r.err, "verlet-toy: --zoom takes a whole number from 1 to 16, not '" +
                                 std::string(c.text) + "'\n")
                << "--zoom '" << c.text << "'";
        }
    }
}

// A read-only file is refused as a shell's '>' refuses it (as nobody, since root may write
// anything), and stays as it was.
TEST(ToyRecordFile, ReadOnlyIsRefused) {
    TempDir dir, bin;
    chmod(dir.path.c_str(), 0777);
    chmod(bin.path.c_str(), 0755);
    std::ofstream(dir / "ro.txt") << "old\n";
    chmod((dir / "ro.txt").c_str(), 0444);
    std::string program = TOY;
    bool nobody = geteuid() == 0;
    if (nobody) {
        program = bin / "verlet-toy";
        fs::copy_file(TOY, program);
    }
    Ran r = toy({"--record", "ro.txt"}, dir.path, program, nobody);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "verlet-toy: cannot write ro.txt: Permission denied\n");
    EXPECT_EQ(slurp(dir / "ro.txt"), "old\n");
}

// A file another program holds a lock on (another toy recording into it) is refused before any
// window is tried, and left as it was, so two sessions never mix in one file.
TEST(ToyRecordFile, LockedFileIsRefusedBeforeTheWindow) {
    TempDir dir;
    std::ofstream(dir / "s.txt") << "0 1 2\n";
    int fd = open((dir / "s.txt").c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    struct flock whole;
    std::memset(&whole, 0, sizeof whole);
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;
    ASSERT_EQ(fcntl(fd, F_SETLK, &whole), 0) << std::strerror(errno);
    Ran r = toy({"--record", "s.txt"}, dir.path);
    close(fd);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err,
              "verlet-toy: cannot write s.txt: another program is writing it (it is locked)\n");
    EXPECT_EQ(slurp(dir / "s.txt"), "0 1 2\n");
}

// A file that cannot be opened for writing, such as the running program's own, is refused with
// status 2 before any window is tried, as the manual has it for every status 2.
TEST(ToyRecordFile, BusyFileIsRefusedBeforeTheWindow) {
    TempDir dir;
    std::string program = dir / "verlet-toy";
    fs::copy_file(TOY, program);
    Ran r = toy({"--record", "./verlet-toy"}, dir.path, program);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "verlet-toy: cannot write ./verlet-toy: Text file busy\n");
}

// With no window the toy fails as it always has, and the file it would have recorded into is
// left alone: nothing was played.
TEST(ToyRecordFile, NoWindowLeavesTheFileAlone) {
    TempDir dir;
    std::ofstream(dir / "s.txt") << "0 1 2\n";
    for (const char* name : {"s.txt", "new.txt"}) {
        Ran r = toy({"--record", name}, dir.path);
        EXPECT_EQ(r.status, 1) << name;
        EXPECT_TRUE(onenowindowline(r.err)) << r.err;
    }
    EXPECT_EQ(dir.names(), (std::set<std::string>{"s.txt"}));
    EXPECT_EQ(slurp(dir / "s.txt"), "0 1 2\n");
}

// A session file the recorder would refuse is refused before any window is tried, in the
// recorder's words, and so is one that names no frame.
TEST(ToyReplayFile, BadFilesAreRefusedBeforeTheWindow) {
    struct Case {
        const char* name;
        const char* text;
        const char* message;
    };
    const Case cases[] = {
        {"a bad line", "0 1 2\nRESTART x\n", "s.txt line 2: RESTART 'x' is not an integer"},
        {"outside the window", "0 800 2\n", "s.txt line 1: X 800 is outside the window (0..799)"},
        {"no frame", "SCENE glibc\n# nothing\n",
         "s.txt names no frame: nothing was recorded in it"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        std::ofstream(dir / "s.txt") << c.text;
        Ran r = toy({"--replay", "s.txt"}, dir.path);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.err, std::string("verlet-toy: ") + c.message + "\n");
        EXPECT_EQ(slurp(dir / "s.txt"), c.text);
    }
}

// A good file with no window fails as the toy does without one.
TEST(ToyReplayFile, NoWindowEndsWithStatusOne) {
    TempDir dir;
    std::ofstream(dir / "s.txt") << "SCENE musl\n0 1 2\nRESTART 4\n9 3 4\n";
    Ran r = toy({"--replay", "s.txt"}, dir.path);
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(onenowindowline(r.err)) << r.err;
}

// A session may come through a pipe, as from `--replay <(zcat s.txt.gz)`: it is read to its end
// like a file, a good one played (here with no window, so status 1) and a bad one refused.
TEST(ToyReplayFile, PipeIsReadAsAFile) {
    struct Case {
        const char* name;
        const char* text;
        int status;
        const char* said;  // a line the toy says
    };
    const Case cases[] = {
        {"a good session", "SCENE musl\n0 1 2\nRESTART 4\n9 3 4\n", 1, "Error: "},
        {"a bad line", "0 1 2\nRESTART x\n", 2,
         "verlet-toy: s.fifo line 2: RESTART 'x' is not an integer\n"},
        {"nothing at all", "", 2,
         "verlet-toy: s.fifo names no frame: nothing was recorded in it\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string fifo = dir / "s.fifo";
        ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0) << std::strerror(errno);
        // The writer opens the pipe once the toy does, writes and closes it: the toy's end of file.
        std::thread writer([&] { std::ofstream(fifo) << c.text; });
        Ran r = toy({"--replay", "s.fifo"}, dir.path);
        // A toy that never opened the pipe leaves the writer waiting for a reader: this is one.
        int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
        writer.join();
        if (reader >= 0) close(reader);
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_NE(r.err.find(c.said), std::string::npos) << r.err;
        EXPECT_TRUE(c.status != 1 || onenowindowline(r.err)) << r.err;
    }
}

}  // namespace
