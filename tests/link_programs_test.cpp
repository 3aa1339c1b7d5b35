// The programs speak links: verlet-toy-record --link prints a session's link, --pointer plays
// one as it plays the file, and verlet-toy --replay takes one; a bad link is one line and status
// 2 from either program. Run as the real programs, in scratch folders, with no display.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <string>
#include <vector>

#include "tests/child.h"
#include "tests/tempdir.h"

namespace {

// These tests check links from the outside, through nothing but a program's exit status, its two
// output streams and the files it leaves. The fixture writes a small session to s.txt, link() has
// the recorder turn it into a link, and the tests feed that link, or a spoiled copy of it, back to
// the recorder or the toy. Messages are mostly compared whole, so a change of wording in either
// program has to be made here too.
struct Ran {
    int status;
    std::string out, err;
};

// The returned fields are filled in order, so the wait comes before out and err are read. A wait
// that yields no status within 60 seconds gives -1, which matches none of the 0, 1 or 2 the tests
// expect.
Ran run(const std::string& program, const std::vector<std::string>& args, const std::string& dir) {
    Launch how;
    how.env = {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"};
    // The tests pass bare names such as s.txt and link.png, so the program has to run in the
    // folder where the test writes and looks for them.
    how.dir = dir;
    Child child(program, args, how);
    auto status = child.wait(std::chrono::seconds(60));
    return {status ? shellstatus(*status) : -1, child.out(), child.err()};
}

// A session with moves, later reads apart and a restart, as the toy records one.
const char* const sessiontext =
    "SCENE glibc\n0 100 100\n5 120 110\n6 140 120 141 121\nRESTART 50\n60 300 300\n"
    "199 300 300\n";

class LinkPrograms : public testing::Test {
protected:
    // The stream is a temporary, closed at the end of this statement, so the whole session is on
    // disk before a program opens it.
    void SetUp() override { std::ofstream(dir / "s.txt") << sessiontext; }
    // The link --link prints for s.txt, without its line's end.
    std::string link(const std::vector<std::string>& more = {}) {
        std::vector<std::string> args{"--link", "s.txt"};
        args.insert(args.end(), more.begin(), more.end());
        Ran r = run(RECORDER, args, dir.path);
        // These are EXPECTs because ASSERT returns without a value, which a function returning a
        // string can't do. After a failure the code therefore runs on to the return.
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, "");
        EXPECT_TRUE(!r.out.empty() && r.out.back() == '\n') << r.out;
        // The first newline must also be the last character. With empty output both sides are npos
        // and this passes, so the check above is the one that catches it.
        EXPECT_EQ(r.out.find('\n'), r.out.size() - 1) << "one line: " << r.out;
        return r.out.substr(0, r.out.size() - 1);
    }
    // GoogleTest builds a new fixture object for each test, so each has its own TempDir.
    TempDir dir;
};

TEST_F(LinkPrograms, LinkIsThePagesAddressWithTheSession) {
    std::string made = link();
    // The address is 22 characters and "#vt1.glibc." is 11, hence 33. The scene's name comes from
    // the SCENE line of s.txt.
    EXPECT_EQ(made.substr(0, 33), "http://127.0.0.1:8000/#vt1.glibc.") << made;
    std::string elsewhere = link({"--page", "https://example.org/toy/"});
    EXPECT_EQ(elsewhere, "https://example.org/toy/" + made.substr(made.find('#'))) << elsewhere;
    // A link of a link is the same link.
    Ran again = run(RECORDER, {"--link", made}, dir.path);
    EXPECT_EQ(again.out, made + "\n") << again.err;
}

TEST_F(LinkPrograms, LinkPlaysAsTheFileDoes) {
    std::string made = link();
    std::string fragment = made.substr(made.find('#') + 1);
    // This picture is the reference for every case below, so the test stops here if it can't be
    // made.
    ASSERT_EQ(run(RECORDER, {"--pointer", "s.txt", "--png", "file.png"}, dir.path).status, 0);
    std::string file = slurp(dir / "file.png");
    struct Case {
        const char* what;
        std::string link;
    } cases[] = {{"the whole address", made},
                 {"the fragment with its #", "#" + fragment},
                 {"the fragment alone", fragment}};
    for (const Case& c : cases) {
        Ran r = run(RECORDER, {"--pointer", c.link, "--png", "link.png"}, dir.path);
        EXPECT_EQ(r.status, 0) << c.what << ": " << r.err;
        // Comparing inside EXPECT_TRUE keeps the PNG's raw bytes out of a failure's message. Each
        // case writes over the same link.png, so the status check above has to hold as well.
        EXPECT_TRUE(slurp(dir / "link.png") == file) << c.what << ": another last frame";
    }
}

TEST_F(LinkPrograms, BadLinksAreOneLineAndStatusTwo) {
    std::string made = link();
    struct Case {
        const char* what;
        std::string link;
        // The text without the program's name in front or the newline behind, so that one string
        // serves both programs.
        std::string says;
    } cases[] = {
        {"an address with no session", "http://127.0.0.1:8000/",
         "the link has no '#' with a session after it"},
        {"a newer format", "#vt2.glibc.AAAA",
         "the link is of format 2, newer than this program reads (1); a newer verlet-toy plays "
         "it"},
        {"cut short", made.substr(0, made.size() - 3), "the link is damaged or cut short"},
        {"a character added", made + "A", "the link is damaged or cut short"},
        {"markup", "#vt1.glibc.<b>",
         "the link is damaged: its session holds characters an "
         "address does not carry as they are"},
    };
    // Each bad link goes in by three ways: played by the recorder, given to --link, and replayed
    // by the toy.
    for (const Case& c : cases) {
        Ran r = run(RECORDER, {"--pointer", c.link, "--png", "out.png"}, dir.path);
        EXPECT_EQ(r.status, 2) << c.what;
        EXPECT_EQ(r.err, "verlet-toy-record: " + c.says + "\n") << c.what;
        r = run(RECORDER, {"--link", c.link}, dir.path);
        EXPECT_EQ(r.status, 2) << c.what;
        EXPECT_EQ(r.err, "verlet-toy-record: " + c.says + "\n") << c.what;
        EXPECT_EQ(r.out, "") << c.what;
        r = run(TOY, {"--replay", c.link}, dir.path);
        EXPECT_EQ(r.status, 2) << c.what;
        EXPECT_EQ(r.err, "verlet-toy: " + c.says + "\n") << c.what;
    }
    // Each case named out.png to the recorder, so one look after the loop covers them all.
    EXPECT_FALSE(std::filesystem::exists(dir / "out.png"));
}

TEST_F(LinkPrograms, LinkOfNoFrameIsRefused) {
    // A scene alone is not a session: the file is readable but has no frame line.
    std::ofstream(dir / "empty.txt") << "SCENE musl\n";
    Ran r = run(RECORDER, {"--link", "empty.txt"}, dir.path);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "verlet-toy-record: empty.txt names no frame: nothing was recorded in it\n");
}

TEST_F(LinkPrograms, LinksOptionsGoAlone) {
    struct Case {
        std::vector<std::string> args;
        std::string says;
    } cases[] = {
        {{"--link", "s.txt", "--png", "out.png"},
         "--link prints a link and records nothing: give it alone, with --page at most"},
        {{"--link", "s.txt", "--frames", "5"},
         "--link prints a link and records nothing: give it alone, with --page at most"},
        {{"--page", "http://h/", "--png", "out.png"},
         "--page names the page of --link's link; give --link FILE too"},
        {{"--link", "s.txt", "--page", "toy.html"},
         "--page needs an address such as http://127.0.0.1:8000/, not 'toy.html'"},
        {{"--link", "s.txt", "--page", "#vt1"},
         "--page needs an address such as http://127.0.0.1:8000/, not '#vt1'"},
        {{"--link"}, "--link needs a value"},
    };
    // s.txt exists in each case, so the refusal comes from the options and not from a missing
    // file.
    for (const Case& c : cases) {
        Ran r = run(RECORDER, c.args, dir.path);
        EXPECT_EQ(r.status, 2) << c.says;
        EXPECT_EQ(r.err, "verlet-toy-record: " + c.says + "\n");
        EXPECT_EQ(r.out, "");
    }
}

// A good link gets the toy past its reading to the window, which here cannot open: status 1,
// as for a good file.
TEST_F(LinkPrograms, ToyReplaysALinkAsAFile) {
    Ran r = run(TOY, {"--replay", link()}, dir.path);
    // Status 2 would mean the link itself was refused, as in the bad link cases.
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find("no display"), std::string::npos) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << "one line: " << r.err;
}

}  // namespace
