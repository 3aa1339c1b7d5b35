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

#include "tests/child.h"
#include "tests/poll.h"
#include "tests/x11_desktop.h"
#include "tests/x11_server.h"

// The toy closed at random moments of its life, from before its window is on screen to long
// after, and stopped by signals: closing always ends it at once with status 0 and nothing
// printed (a sanitizer report would be), and a signal still kills it as a signal does.

namespace {

const std::string bgi = "Windows BGI";
constexpr auto patience = std::chrono::seconds(60);
// Closing is one event, which wakes the window thread at once; a second is
// room enough for a loaded machine and still catches a close that waits for something.
constexpr auto promptly = std::chrono::seconds(1);

class CloseTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.ok()) << "Xvfb did not start";
        desktop = std::make_unique<Desktop>(server.display());
        ASSERT_TRUE(desktop->ok()) << "cannot connect to " << server.display();
    }

    std::unique_ptr<Child> start() {
        return std::make_unique<Child>(
            TOY, std::vector<std::string>{},
            std::vector<std::string>{"DISPLAY=" + server.display(), "WAYLAND_DISPLAY",
                                     "SDL_VIDEODRIVER"});
    }

    // The toy's window as soon as it exists, mapped or not; 0 if it never comes.
    Window window() {
        Window w = 0;
        eventually([&] { return (w = desktop->find(bgi)) != 0; }, patience);
        return w;
    }

    // The next toy's window must not be mistaken for this one's.
    void gone() {
        EXPECT_TRUE(eventually([&] { return desktop->find(bgi) == 0; }, patience))
            << "the window outlived its program";
    }

    XServer server;
    std::unique_ptr<Desktop> desktop;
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
        auto toy = start();
        std::this_thread::sleep_for(std::chrono::milliseconds(wait));
        Window w = window();
        ASSERT_NE(w, 0u) << "no window; " << toy->err();
        desktop->close(w);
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
    for (int sig : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(strsignal(sig));
        auto toy = start();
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
