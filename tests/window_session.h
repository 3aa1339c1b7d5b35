#pragma once

#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/scene.h"
#include "tests/child.h"
#include "tests/desktop_test.h"
#include "tests/pngpixels.h"
#include "tests/poll.h"
#include "tests/tempdir.h"

// The toy's window played as a player plays it, on the test's own Xvfb: a window manager if
// asked, the programs started in a scratch folder, the pointer moved over the drawing area, and
// the recorder run on what was recorded.
class WindowSession : public DesktopTest {
protected:
    static constexpr std::chrono::seconds patience{60};

    // "same", or how many pixels differ and where the first one is, in the toy's window.
    static std::string compare(const std::vector<std::uint32_t>& got,
                               const std::vector<std::uint32_t>& want) {
        return comparepixels(got, want, width);
    }

    // Openbox on the display, ready to frame windows.
    void windowmanager() {
        wm = std::make_unique<Child>("openbox", std::vector<std::string>{"--sm-disable"},
                                     server.environment());
        ASSERT_TRUE(eventually([&] { return screen->framesnewwindows(); }, patience))
            << "openbox frames no window: " << wm->err();
    }

    // A program that starts the toy, started in the scratch folder, and the toy's window.
    // Entries of how.env come on top of the display's.
    Child* launch(const std::string& program, const std::vector<std::string>& args, Launch how,
                  const std::vector<std::string>& titles = {windowtitle}) {
        std::vector<std::string> extra = how.env;
        how.env = server.environment();
        how.env.insert(how.env.end(), extra.begin(), extra.end());
        how.dir = scratch.path;
        children.push_back(std::make_unique<Child>(program, args, how));
        Child* t = children.back().get();
        eventually(
            [&] {
                for (const std::string& title : titles)
                    if ((w = screen->find(title)) != 0) return true;
                return false;
            },
            patience);
        if (!w) return t;
        // The window manager frames and places the window a moment after it is mapped.
        eventually(
            [&] {
                area = screen->geometry(w);
                return !wm || area.y > 0;
            },
            std::chrono::seconds(10));
        return t;
    }

    // The titles of a replay's window, while it plays and at its end: the file's name without
    // its folders.
    static std::vector<std::string> replaytitles(const std::string& file) {
        std::string name = file.substr(file.find_last_of('/') + 1);
        const std::string dash = std::string(windowtitle) + " \u2014 ";
        return {dash + "replaying " + name, dash + "the end of " + name};
    }

    // Moves the pointer to a point of the drawing area (or past it) and lets a frame or two see
    // it.
    void to(int x, int y, std::chrono::milliseconds pause = std::chrono::milliseconds(4)) {
        screen->movepointer(area.x + x, area.y + y);
        std::this_thread::sleep_for(pause);
    }

    // Across the window at height y, a frame or so a step.
    void across(int y) {
        for (int x = 0; x < width; x += 41) to(x, y, std::chrono::milliseconds(8));
    }

    // Two restarts, a pause with moves during it and three steps with moves between, each step
    // by `step`; with `playagain` the toy then plays on under more moves and pauses again. Then
    // the paused picture once every key has been taken; empty when it could not be read.
    std::vector<std::uint32_t> playwithkeys(KeySym step, bool playagain) {
        using std::chrono::milliseconds;
        across(100);
        screen->typekey(w, XK_r);
        across(300);
        to(200, 200, milliseconds(400));
        screen->typekey(w, XK_r);
        across(450);
        to(600, 500, milliseconds(300));
        screen->typekey(w, XK_space);
        for (int y = 500; y > 100; y -= 37) to(650 - y / 2, y, milliseconds(8));
        for (int n = 0; n < 3; ++n) {
            to(100 + 250 * n, 150 + 120 * n, milliseconds(150));
            screen->typekey(w, step);
            to(150 + 250 * n, 100 + 120 * n, milliseconds(150));
        }
        if (playagain) {
            screen->typekey(w, XK_space);
            across(520);
            to(250, 120, milliseconds(400));
            screen->typekey(w, XK_space);
        }
        // Every key has reached the toy once it answers a ping; a frame under way then ends
        // within its 10 ms, and nothing runs after it.
        if (!screen->ping(w, patience)) return {};
        std::this_thread::sleep_for(milliseconds(500));
        return screen->screenshot(w, width, height);
    }

    // The recorder run in the scratch folder; the status as a shell gives it.
    int recorder(const std::vector<std::string>& args, std::string* err = nullptr) {
        Child r(RECORDER, args, Launch().in(scratch.path));
        auto status = r.wait(patience);
        if (err) *err = r.err();
        return status ? shellstatus(*status) : -1;
    }

    TempDir scratch;
    std::unique_ptr<Child> wm;
    Window w = 0;
    Desktop::Geometry area{};
};
