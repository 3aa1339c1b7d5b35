#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "app/scene.h"
#include "tests/child.h"
#include "tests/poll.h"
#include "tests/x11_desktop.h"
#include "tests/x11_server.h"

// The toy in a real window for a long time (VERLET_SOAK_SECONDS, ten minutes unless set) with
// the pointer wandering over it, its resident memory sampled every few seconds. Memory must
// stop growing once the first frames have run. Run by make soak, not by the test suite.

namespace {

const std::string bgi = windowtitle;
constexpr auto patience = std::chrono::seconds(60);
// The first samples take in what the first frames allocate (SDL, the window's buffers).
constexpr auto warmup = std::chrono::seconds(30);
constexpr auto every = std::chrono::seconds(5);
// Allocator noise; a leak of one frame's allocation a frame would pass this within seconds.
constexpr long slackkb = 1024;

long soakseconds() {
    const char* text = std::getenv("VERLET_SOAK_SECONDS");
    return text && *text ? std::strtol(text, nullptr, 10) : 600;
}

// VmRSS in KiB, or -1 once the process is gone.
long residentkb(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string key;
    while (status >> key) {
        if (key == "VmRSS:") {
            long kb = -1;
            status >> kb;
            return kb;
        }
        status.ignore(1 << 20, '\n');
    }
    return -1;
}

TEST(WindowSoak, MemoryStaysFlatWhileThePointerWanders) {
    XServer server;
    ASSERT_TRUE(server.ok()) << "Xvfb did not start";
    Desktop desktop(server.display());
    ASSERT_TRUE(desktop.ok());
    Child toy(TOY, {}, server.environment());
    Window w = 0;
    ASSERT_TRUE(eventually([&] { return (w = desktop.find(bgi)) != 0; }, patience)) << toy.err();
    pid_t pid = toy.id();
    ASSERT_GT(pid, 0) << "the toy did not start";
    Desktop::Geometry g = desktop.geometry(w);

    using Clock = std::chrono::steady_clock;
    auto start = Clock::now(), end = start + std::chrono::seconds(soakseconds());
    auto nextsample = start;
    std::mt19937 rng(20261215);
    int x = g.width / 2, y = g.height / 2;
    long first = -1, settled = -1, last = -1, most = -1;
    while (Clock::now() < end) {
        // A hand that wanders over the window, now and then leaving it and coming back.
        std::uniform_int_distribution<int> step(-30, 30);
        x = std::clamp(x + step(rng), -40, g.width + 40);
        y = std::clamp(y + step(rng), -40, g.height + 40);
        desktop.movepointer(g.x + x, g.y + y);
        if (Clock::now() >= nextsample) {
            long kb = residentkb(pid);
            ASSERT_GT(kb, 0) << "the toy ended by itself: " << toy.err();
            if (first < 0) first = kb;
            if (settled < 0 && Clock::now() - start >= warmup) settled = kb;
            last = kb;
            most = std::max(most, kb);
            nextsample += every;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    long seconds = std::chrono::duration_cast<std::chrono::seconds>(Clock::now() - start).count();
    std::cout << "resident memory over " << seconds << " s: first " << first << " KiB, after "
              << warmup.count() << " s " << settled << " KiB, last " << last << " KiB, most "
              << most << " KiB\n";
    if (settled > 0) {
        EXPECT_LE(last, settled + slackkb) << "memory grew after the first frames";
    }

    desktop.close(w);
    auto status = toy.wait(patience);
    ASSERT_TRUE(status.has_value()) << "still running after the close request";
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << toy.err();
    EXPECT_EQ(toy.err(), "");
}

}  // namespace
