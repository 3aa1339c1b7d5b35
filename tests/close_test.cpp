#include <gtest/gtest.h>
#include <sys/wait.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "app/scene.h"
#include "tests/child.h"
#include "tests/desktop_test.h"
#include "tests/poll.h"

// The toy closed at random moments of its life, from before its window is on screen to long
// after, and stopped by signals (the one signal test of the real window): closing always ends it
// at once with status 0 and nothing printed (a sanitizer report would be), and a hang-up, an
// interrupt or a termination still kills it as the signal does.

namespace {

const std::string bgi = windowtitle;
constexpr auto patience = std::chrono::seconds(60);
// Closing is one event, which wakes the window thread at once. A close that waited for something
// (a frame that never comes, a timeout) would take far longer than this; a busy 2-core machine
// running the suite under ThreadSanitizer took just over a second to end the process.
constexpr auto promptly = std::chrono::seconds(3);

class CloseTest : public DesktopTest {
protected:
    // The toy's window as soon as it exists, mapped or not; 0 if it never comes.
    Window window() {
        Window w = 0;
        eventually([&] { return (w = screen->find(bgi)) != 0; }, patience);
        return w;
    }

    // The next toy's window must not be mistaken for this one's.
    void gone() {
        EXPECT_TRUE(eventually([&] { return screen->find(bgi) == 0; }, patience))
            << "the window outlived its program";
    }
};

TEST_F(CloseTest, ClosingAtAnyMomentEndsWithStatusZeroAtOnce) {
    std::mt19937 rng(20261215);
    for (int run = 0; run < 20; ++run) {
        // A quarter of the runs close as soon as the window exists, a quarter within the first
        // frames, the rest anywhere in the first second and a half.
        int wait = run % 4 == 0   ? 0
                   : run % 4 == 1 ? std::uniform_int_distribution<int>(0, 60)(rng)
                                  : std::uniform_int_distribution<int>(0, 1500)(rng);
        SCOPED_TRACE("run " + std::to_string(run) + ", closed " + std::to_string(wait) +
                     " ms after the start");
        Child* toy = start(TOY);
        std::this_thread::sleep_for(std::chrono::milliseconds(wait));
        Window w = window();
        ASSERT_NE(w, 0u) << "no window; " << toy->err();
        screen->close(w);
        auto closed = std::chrono::steady_clock::now();
        auto status = toy->wait(patience);
        ASSERT_TRUE(status.has_value()) << "still running after the close request";
        auto took = std::chrono::steady_clock::now() - closed;
        EXPECT_EQ(describe(*status), "exit status 0") << toy->err();
        EXPECT_LE(took, promptly)
            << "ended " << std::chrono::duration_cast<std::chrono::milliseconds>(took).count()
            << " ms after the close request";
        EXPECT_EQ(toy->err(), "");
        EXPECT_EQ(toy->out(), "");
        gone();
    }
}

TEST_F(CloseTest, InterruptAndTerminateKillTheToyAsSignalsDo) {
    for (int sig : {SIGHUP, SIGINT, SIGTERM}) {
        SCOPED_TRACE(strsignal(sig));
        Child* toy = start(TOY);
        ASSERT_NE(window(), 0u) << "no window; " << toy->err();
        toy->signal(sig);
        auto status = toy->wait(patience);
        ASSERT_TRUE(status.has_value()) << "still running after the signal";
        EXPECT_EQ(describe(*status), "signal " + std::to_string(sig));
        EXPECT_EQ(toy->err(), "");
        gone();
    }
}

}  // namespace
