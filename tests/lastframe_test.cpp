// Every way of playing a session ends on the same frame. A session with two restarts, a pause,
// steps and play again is played live, in the toy's window under a private Xvfb and openbox (by
// XTest) or on the page in headless Chromium (by mouse), and paused on its last frame. Its
// picture there, a screenshot or the canvas, must then be, pixel for pixel: the recorder's PNG of
// the recorded file, the last picture `verlet-toy --replay` shows of it in the window, and the
// canvas the page holds at the end of watching it, served isolated and from a plain server. The
// page's save also gives a GIF whose last frame must be the recorder's PNG. The page's part runs
// under Node (tests/web/lastframe.js).

#include <X11/keysym.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <cstdint>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/child.h"
#include "tests/pngpixels.h"
#include "tests/tempdir.h"
#include "tests/window_session.h"

using namespace std::chrono_literals;

namespace {

// How many lines of a pointer file start the scene over.
int restartlines(const std::string& text) {
    int n = 0;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) n += line.rfind("RESTART ", 0) == 0;
    return n;
}

// The end of a file, for a failure's message.
std::string tail(const std::string& text) {
    return text.substr(text.size() > 300 ? text.size() - 300 : 0);
}

class LastFrameTest : public WindowSession {
protected:
    // The page's part (lastframe.js) with these arguments, in the scratch folder; false with
    // what it said when it failed.
    testing::AssertionResult page(const std::vector<std::string>& args) {
        if (!getenv("VERLET_WEB_BUILD"))
            return testing::AssertionFailure() << "VERLET_WEB_BUILD names no browser build";
        std::vector<std::string> all = {PAGEPART};
        all.insert(all.end(), args.begin(), args.end());
        Child node("node", all, Launch().in(scratch.path));
        auto status = node.wait(std::chrono::minutes(5));
        if (status && *status == 0) return testing::AssertionSuccess();
        return testing::AssertionFailure()
               << "the page's part ended with " << (status ? describe(*status) : "no end") << ": "
               << node.err();
    }

    // The recorder, --replay in the window and both pages watching `file` (of the scratch
    // folder) end on `picture`, which `played` played.
    void everyplayerendson(const std::string& file, const std::vector<std::uint32_t>& picture,
                           const std::string& played) {
        std::string text = slurp(scratch / file);
        std::string err;
        ASSERT_EQ(recorder({"--pointer", file, "--png", "recorded.png"}, &err), 0) << err;
        EXPECT_EQ(compare(readpng(scratch / "recorded.png"), picture), "same")
            << "the recorder's PNG is not the picture " << played << " ended on; the file ends\n"
            << tail(text);

        // The live pointer sweeps over the replay all the while.
        w = 0;
        Child* replay = launch(TOY, {"--replay", file}, Launch(), replaytitles(file));
        ASSERT_NE(w, 0u) << "no replay window; " << replay->err();
        std::vector<std::uint32_t> last;
        int round = 0;
        bool reached = eventually(
            [&] {
                across(100 + (round++ % 9) * 50);
                last = screen->screenshot(w, width, height);
                return last == picture;
            },
            patience);
        EXPECT_TRUE(reached) << "--replay never showed the picture " << played
                             << " ended on: " << compare(last, picture);
        across(500);
        std::this_thread::sleep_for(500ms);
        EXPECT_EQ(compare(screen->screenshot(w, width, height), picture), "same")
            << "--replay did not hold its last frame";
        ASSERT_TRUE(screen->close(w));
        auto status = replay->wait(patience);
        ASSERT_TRUE(status.has_value()) << "the replay still runs after the close request";
        EXPECT_EQ(describe(*status), "exit status 0") << replay->err();

        ASSERT_TRUE(page({"watch", file, "watched"}));
        for (const char* how : {"isolated", "plain"}) {
            EXPECT_EQ(compare(readpng(scratch / (std::string("watched-") + how + ".png")), picture),
                      "same")
                << "the " << how << " page watching the file does not end on the picture " << played
                << " ended on";
        }
    }
};

// The window's session, recorded with --record: its screenshot at the end is every other
// player's last picture of the file.
TEST_F(LastFrameTest, WindowSessionEndsOnOneFrameEverywhere) {
    windowmanager();
    Child* t = launch(TOY, {"--record", "s.txt"}, Launch());
    ASSERT_NE(w, 0u) << "no window; " << t->err();
    ASSERT_GT(area.y, 0) << "the window manager framed no window";
    std::vector<std::uint32_t> shot = playwithkeys(XK_period, true);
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
    everyplayerendson("s.txt", shot, "the window");
}

// The page's session, saved while paused: its canvas at the end is every other player's last
// picture of the saved file, and the saved GIF, made of the even frames of the session's last 10
// seconds, ends on the recorder's PNG of it.
TEST_F(LastFrameTest, PageSessionEndsOnOneFrameEverywhere) {
    windowmanager();
    ASSERT_TRUE(page({"play", scratch.path}));
    std::vector<std::uint32_t> canvas = readpng(scratch / "played.png");
    ASSERT_EQ(canvas.size(), static_cast<std::size_t>(width) * height) << "no picture of the page";
    const std::string file = "verlet-toy-session.txt";
    std::string text = slurp(scratch / file);
    EXPECT_EQ(text.rfind("SCENE musl\n", 0), 0u) << tail(text);
    EXPECT_EQ(restartlines(text), 2) << text;

    std::string err;
    ASSERT_EQ(recorder({"--pointer", file, "--gif", "recorded.gif", "--png", "recorded.png"}, &err),
              0)
        << err;
    Child check(GIFCHECK, {"verlet-toy-last-10s.gif", "recorded.gif", "recorded.png"},
                Launch().in(scratch.path));
    auto checked = check.wait(patience);
    ASSERT_TRUE(checked.has_value()) << "the GIF check never ended";
    EXPECT_EQ(describe(*checked), "exit status 0") << check.out() << check.err();
    EXPECT_NE(check.out().find("the page's last frame is the recorder's PNG"), std::string::npos)
        << check.out();

    everyplayerendson(file, canvas, "the page");
}

}  // namespace
