/*
 * Builds pointer sessions in memory, turns them into links and reads them back, and checks that
 * nothing is lost on the way and that bad input is refused with an error. The helpers at the top
 * feed the tests: one assembles a session from literals, one generates a repeatable random
 * session, and one sends a session through a link and reports the first thing that changed, with
 * an empty string for no change. Later tests pin down the text of a link, its refusals, the
 * pointer file it stands for, the C-style calls and the base64url coding underneath. The tests
 * share no state, so they can run in any order.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "shared/base64url.h"
#include "shared/sessionlink.h"
#include "shared/sessionlinkc.h"

namespace {

// A session from its steps and restarts, as the pointer file's reader would hold it.
PointerPath session(std::vector<FrameReads> steps, std::vector<int> restarts, int lastframe,
                    Library scene = Library::glibc) {
    // Nothing is checked here, so the refusal tests can build sessions that break the rules, such
    // as decreasing frames or a last frame of -1.
    PointerPath p;
    p.steps = std::move(steps);
    p.restarts = std::move(restarts);
    p.lastframe = lastframe;
    p.scene = scene;
    return p;
}

// Both sessions' steps, restarts, last frame and scene, with the first difference named.
std::string differences(const PointerPath& a, const PointerPath& b) {
    if (a.scene != b.scene) return "the scene";
    if (a.lastframe != b.lastframe)
        return "the last frame: " + std::to_string(a.lastframe) + " against " +
               std::to_string(b.lastframe);
    if (a.restarts != b.restarts) return "the restarts";
    // The sizes must match before the loop below, which indexes both lists by the length of the
    // first.
    if (a.steps.size() != b.steps.size())
        return std::to_string(a.steps.size()) + " steps against " + std::to_string(b.steps.size());
    for (std::size_t i = 0; i < a.steps.size(); ++i) {
        const FrameReads &s = a.steps[i], &t = b.steps[i];
        if (s.frame != t.frame || s.x != t.x || s.y != t.y || s.x2 != t.x2 || s.y2 != t.y2)
            return "step " + std::to_string(i) + " at frame " + std::to_string(s.frame);
    }
    return "";
}

// The link's round trip: what was written reads back as it was.
std::string roundtrip(const PointerPath& path) {
    // A failure to write or to read comes back as text too, so a caller compares with "" once and
    // the test's output tells which half failed.
    std::string link, error;
    if (!sessionlink(path, defaultpage, link, error)) return "not written: " + error;
    PointerPath back;
    // A frame limit of 0 reads the whole session; a positive one, as 3 in a later test, drops what
    // lies at or after that frame.
    if (!readlink(link, 0, back, error)) return "not read: " + error;
    return differences(path, back);
}

// A walk of `frames` frames: moves of up to `reach` pixels, pauses, jumps, later reads apart
// now and then and a restart every so often, from a seed.
PointerPath walk(std::uint32_t seed, int frames, int reach) {
    // A linear congruential generator: unsigned arithmetic wraps at 32 bits by definition, so a
    // seed gives the same walk on every platform. The shift discards the lowest bits, which repeat
    // with short periods in such a generator. The result lies in 0..n-1, and each call advances
    // the seed, so adding or reordering calls changes every walk.
    auto next = [&seed](int n) {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<int>((seed >> 8) % static_cast<std::uint32_t>(n));
    };
    PointerPath p;
    int x = 400, y = 300;
    FrameReads last;
    for (int f = 0; f < frames; ++f) {
        // Drawn before the pause below, so a restart can also fall on a frame that has no step.
        if (next(500) == 0 && (p.restarts.empty() || p.restarts.back() < f))
            p.restarts.push_back(f);
        // About three frames in ten leave the pointer where it is, which puts gaps between the
        // steps' frames.
        if (next(10) < 3) continue;
        int jump = next(200) == 0 ? 400 : reach;
        // The draw is centred on zero: with a jump of 3, next(7) gives 0..6 and the move is -3..3.
        // Clamping keeps X in 0..799 and Y in 0..599, the window a link accepts, and makes large
        // jumps land on the edges often.
        x = std::min(799, std::max(0, x + next(2 * jump + 1) - jump));
        y = std::min(599, std::max(0, y + next(2 * jump + 1) - jump));
        FrameReads r{f, x, y, x, y};
        // The later read lies up to 4 pixels to the right, held at 799; a draw of 0 leaves both
        // reads equal.
        if (next(50) == 0) r.x2 = std::min(799, x + next(5));
        // A step is kept only when its reads differ from the last kept step, so a move of zero, or
        // one clamped back to the same edge, adds nothing.
        if (r.x == last.x && r.y == last.y && r.x2 == last.x2 && r.y2 == last.y2) continue;
        p.steps.push_back(r);
        last = r;
    }
    // Set from the walk's length and not from its last step, so a pause at the end is part of what
    // must survive the link.
    p.lastframe = frames - 1;
    return p;
}

TEST(SessionLink, EdgeSessionsReadBackAsTheyWere) {
    struct Case {
        const char* what;
        PointerPath path;
    } cases[] = {
        {"frames but no move", session({}, {}, 599)},
        {"one step at frame 0", session({{0, 1, 0, 1, 0}}, {}, 0)},
        {"the window's far corner, then the near one",
         session({{3, 799, 599, 799, 599}, {4, 0, 0, 0, 0}}, {}, 10)},
        {"later reads apart, to the far corner",
         session({{1, 0, 0, 799, 599}, {2, 799, 599, 0, 0}}, {}, 2)},
        {"a restart at frame 0 and one at the last frame", session({{5, 9, 9, 9, 9}}, {0, 7}, 7)},
        {"a restart at a step's frame", session({{2, 5, 5, 5, 5}, {3, 6, 5, 6, 5}}, {3}, 3)},
        {"restarts only", session({}, {1, 2, 3}, 3)},
        {"the last frame an hour of play allows",
         session({{0, 400, 300, 400, 300}, {longestlinkplay - 1, 1, 2, 3, 4}}, {100000},
                 longestlinkplay - 1)},
        {"a long rest after the last step", session({{10, 400, 300, 400, 300}}, {}, 350000)},
        {"the page's scene", session({{1, 2, 3, 2, 3}}, {}, 9, Library::musl)},
        {"Windows' scene", session({{1, 2, 3, 2, 3}}, {}, 9, Library::msvcrt)},
    };
    for (const Case& c : cases) EXPECT_EQ(roundtrip(c.path), "") << c.what;
}

TEST(SessionLink, GeneratedSessionsReadBackAsTheyWere) {
    for (std::uint32_t seed = 1; seed <= 40; ++seed)
        for (int reach : {1, 3, 20, 400})
            EXPECT_EQ(roundtrip(walk(seed, 3000, reach)), "")
                << "seed " << seed << ", moves of up to " << reach;
}

TEST(SessionLink, FragmentNamesItsFormatAndScene) {
    struct Case {
        Library scene;
        const char* head;
    } cases[] = {{Library::glibc, "http://127.0.0.1:8000/#vt1.glibc."},
                 {Library::musl, "http://127.0.0.1:8000/#vt1.musl."},
                 {Library::msvcrt, "http://127.0.0.1:8000/#vt1.msvcrt."}};
    for (const Case& c : cases) {
        std::string link, error;
        ASSERT_TRUE(
            sessionlink(session({{0, 1, 1, 1, 1}}, {}, 5, c.scene), defaultpage, link, error));
        EXPECT_EQ(link.substr(0, std::string(c.head).size()), c.head) << libraryname(c.scene);
        // The search starts after the head, whose ':', '/' and '#' are outside the set.
        EXPECT_EQ(link.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"
                                         "0123456789-_.",
                                         std::string(c.head).size()),
                  std::string::npos)
            << "only an address's own characters after the head";
    }
}

TEST(SessionLink, PageKeepsItsAddressAndLosesItsOldFragment) {
    std::string link, error;
    ASSERT_TRUE(sessionlink(session({}, {}, 0), "https://example.org/toy/?present=now#vt1.old",
                            link, error));
    // The 43 characters are the 36 of the page's address and its query, then "#vt1.gl". Had the
    // old fragment stayed, "#vt1.ol" would stand there instead.
    EXPECT_EQ(link.substr(0, 43), "https://example.org/toy/?present=now#vt1.gl");
}

TEST(SessionLink, RestingCostsAFewCharacters) {
    std::string tenseconds, aminute, error;
    // The two sessions differ only in how long the pointer rests after frame 40: 1000 frames in
    // all against 6000. The 5000 extra frames may add two characters at most, so a rest cannot be
    // stored frame by frame.
    ASSERT_TRUE(sessionfragment(session({{40, 412, 288, 412, 288}}, {}, 999), tenseconds, error));
    ASSERT_TRUE(sessionfragment(session({{40, 412, 288, 412, 288}}, {}, 5999), aminute, error));
    EXPECT_LE(aminute.size(), 30u) << aminute;
    EXPECT_LE(aminute.size(), tenseconds.size() + 2) << tenseconds << " then " << aminute;
}

TEST(SessionLink, SessionsNoLinkHoldsAreRefused) {
    struct Case {
        const char* what;
        PointerPath path;
    } cases[] = {
        {"no frame at all, as a file with no lines", session({}, {}, -1)},
        {"past an hour of play", session({}, {}, longestlinkplay)},
        {"a read outside the window", session({{1, 800, 0, 800, 0}}, {}, 1)},
        {"frames that decrease", session({{5, 1, 1, 1, 1}, {4, 2, 2, 2, 2}}, {}, 5)},
        {"two steps at one frame", session({{5, 1, 1, 1, 1}, {5, 2, 2, 2, 2}}, {}, 5)},
        {"a step after the last frame", session({{6, 1, 1, 1, 1}}, {}, 5)},
        {"a restart after the last frame", session({}, {6}, 5)},
        {"a restart twice", session({}, {3, 3}, 5)},
    };
    // The error must be filled as well as the call refused, since it is all a caller has to show.
    for (const Case& c : cases) {
        std::string fragment, error;
        EXPECT_FALSE(sessionfragment(c.path, fragment, error)) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
    }
}

TEST(SessionLink, LinksOfNoSessionGiveOneLineOfError) {
    std::string good;
    std::string error;
    ASSERT_TRUE(sessionfragment(session({{1, 2, 3, 2, 3}}, {}, 9), good, error));
    // The payload alone, without the ten characters of the head, so that the cases can put it
    // behind other formats and scenes and cut or extend it.
    std::string payload = good.substr(std::string("vt1.glibc.").size());
    struct Case {
        std::string link;
        // A part of the expected message, searched for anywhere in it.
        const char* says;
    } cases[] = {
        {"", "no '#'"},
        {"http://127.0.0.1:8000/", "no '#'"},
        {"http://127.0.0.1:8000/#", "holds no session"},
        {"#hello", "holds no session"},
        {"vt1", "no '#'"},
        {"vt1.", "names no scene"},
        {"vt2.glibc." + payload, "format 2, newer than this program reads (1)"},
        {"vt99999999999999.glibc." + payload, "newer than this program reads"},
        {"vt0.glibc." + payload, "format 0 was never written"},
        {"vt1.uclibc." + payload, "'uclibc' is none of glibc, musl and msvcrt"},
        {"vt1.glibc", "names no scene"},
        {"vt1.glibc." + payload + "*", "characters an address does not carry"},
        {"vt1.glibc." + payload + "A", "damaged"},
        {"vt1.glibc." + payload.substr(0, payload.size() - 1), "the link is damaged or cut short"},
        {"vt1.glibc." + payload.substr(0, payload.size() - 2), "the link is damaged or cut short"},
        {"vt1.glibc." + payload.substr(0, payload.size() - 3), "the link is damaged or cut short"},
        {"vt1.glibc.<script>", "characters an address does not carry"},
        {"vt1.glibc." + std::string(longestlink, 'A'), "longer than 2097152 characters"},
    };
    // Only the first 60 characters of a link are printed on failure, as the last case is over two
    // million long.
    for (const Case& c : cases) {
        std::string text;
        EXPECT_FALSE(linktext(c.link, text, error)) << c.link.substr(0, 60);
        EXPECT_NE(error.find(c.says), std::string::npos) << c.link.substr(0, 60) << ": " << error;
        EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    }
}

TEST(SessionLink, EveryCutOrChangedLinkIsRefused) {
    std::string fragment, error, text;
    ASSERT_TRUE(sessionfragment(walk(7, 2000, 5), fragment, error));
    std::size_t head = std::string("vt1.glibc.").size();
    // Starts with an empty payload and ends one character short of the whole link.
    for (std::size_t n = head; n < fragment.size(); ++n)
        EXPECT_FALSE(linktext(fragment.substr(0, n), text, error))
            << "cut to " << n << " of " << fragment.size() << " characters";
    // Characters added after the end: the link is no longer the coder's own.
    for (const char* more : {"A", "x", "AA", "-_", "AAAA"})
        EXPECT_FALSE(linktext(fragment + more, text, error)) << "'" << more << "' added";
    // Each of the last characters changed: the check at the end sees it.
    for (std::size_t n = fragment.size() - 20; n < fragment.size(); ++n) {
        std::string changed = fragment;
        // An 'A' becomes 'B' and anything else becomes 'A', so the character is sure to differ
        // from the original.
        changed[n] = changed[n] == 'A' ? 'B' : 'A';
        EXPECT_FALSE(linktext(changed, text, error)) << "character " << n << " changed";
    }
}

TEST(SessionLink, TellsLinksFromFiles) {
    struct Case {
        const char* name;
        bool link;
    } cases[] = {
        {"http://127.0.0.1:8000/#vt1.glibc.AA", true},
        {"https://example.org/", true},
        {"file:///home/me/index.html#vt1.musl.AA", true},
        {"#vt1.glibc.AA", true},
        {"#", true},
        {"vt1.glibc.AA", true},
        {"vt12.musl.", true},
        {"session.txt", false},
        {"./vt1.glibc.AA", false},
        {"vt.glibc", false},
        {"vtx1.txt", false},
        {"/tmp/http://x", false},
        {"C:\\sessions\\one.txt", false},
        {"-", false},
    };
    // A scheme counts only at the start of the name, and "vt" needs digits and then a dot. A path
    // such as "./vt1.glibc.AA" therefore still names a file that looks like a link.
    for (const Case& c : cases) EXPECT_EQ(islink(c.name), c.link) << c.name;
}

TEST(SessionLink, LinkReadsAsThePointerFileItMeans) {
    std::string link, error, text;
    ASSERT_TRUE(
        sessionlink(session({{2, 10, 20, 10, 20}, {3, 11, 20, 12, 21}}, {3}, 8, Library::musl),
                    "http://h/", link, error));
    ASSERT_TRUE(linktext(link, text, error)) << error;
    // Equal first and later reads give the three-number line, reads apart the five-number one, and
    // a restart comes before its own frame's line. The line for frame 8 repeats the reads of frame
    // 3: no step falls there, but without it the file would end at frame 3.
    EXPECT_EQ(text,
              "SCENE musl\n"
              "2 10 20\n"
              "RESTART 3\n"
              "3 11 20 12 21\n"
              "8 11 20 12 21\n");
    // A run of fewer frames keeps only the steps before it, as a file's reading does.
    PointerPath path;
    // A limit of 3 keeps frames 0 to 2, so the step at frame 2 stays while the step and the
    // restart at frame 3 go.
    ASSERT_TRUE(readlink(link, 3, path, error)) << error;
    EXPECT_EQ(path.steps.size(), 1u);
    EXPECT_TRUE(path.restarts.empty());
}

TEST(SessionLink, PlainCallsTakeAndGiveText) {
    // Each returned string belongs to the caller and is released with free, error texts included;
    // this one is copied first because the link is needed again below.
    char* link = verlet_session_link("SCENE musl\n4 100 200\n9 100 200\n", "http://h/");
    ASSERT_NE(link, nullptr);
    std::string made = link;
    std::free(link);
    EXPECT_EQ(made.substr(0, 17), "http://h/#vt1.mus");
    char* text = verlet_link_session(made.c_str());
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(std::string(text), "SCENE musl\n4 100 200\n9 100 200\n");
    std::free(text);
    // X 900 is outside the window. Failure comes back as text starting with "error: " and not as
    // null, so a caller has to look at the beginning of the string.
    char* bad = verlet_session_link("4 900 0\n", "http://h/");
    EXPECT_EQ(std::string(bad).substr(0, 14), "error: line 1:");
    std::free(bad);
    bad = verlet_link_session("vt1.glibc.A");
    EXPECT_EQ(std::string(bad).substr(0, 7), "error: ");
    std::free(bad);
}

TEST(Base64Url, BytesAsAnAddressCarriesThem) {
    // Worked by hand: "Man" is 010011 010110 000101 101110; 0xfb 0xef 0xbe is all 62s and
    // 0xff 0xff 0xff all 63s; one byte leaves two characters, two bytes three.
    struct Case {
        std::string bytes, text;
    } cases[] = {{"", ""},    {"Man", "TWFu"}, {"\xfb\xef\xbe", "----"}, {"\xff\xff\xff", "____"},
                 {"M", "TQ"}, {"Ma", "TWE"}};
    for (const Case& c : cases) {
        EXPECT_EQ(tobase64url(c.bytes), c.text) << c.text;
        std::string back;
        EXPECT_TRUE(frombase64url(c.text, back)) << c.text;
        EXPECT_EQ(back, c.bytes) << c.text;
    }
    // "T" and "TWFuT" leave a single character over, whose 6 bits cannot fill a byte. "TR" decodes
    // like "TQ" except that its spare low bits are 0001 and not zero; refusing it leaves each byte
    // string one spelling. Padding with '=' and the '+' and '/' of plain base64 are refused too.
    for (const char* bad : {"T", "TWFuT", "TR", "TW=", "T+", "T/"}) {
        std::string back;
        EXPECT_FALSE(frombase64url(bad, back)) << bad;
    }
}

}  // namespace
