#pragma once

#include <sys/types.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/child.h"

// A private Xvfb, 1024x768 at 24 bits or the depth asked for, on a display number no one else
// uses, listening on its abstract local socket only (no file in /tmp), with any further options
// of Xvfb's given. It is stopped when this goes, and its number is then free again.
class XServer {
public:
    explicit XServer(int depth = 24, const std::vector<std::string>& options = {});
    bool ok() const { return server != nullptr; }
    // ":N", for DISPLAY.
    const std::string& display() const { return name; }
    // The environment changes that put a program on this display and no other: no Wayland, no
    // video driver chosen by hand.
    std::vector<std::string> environment() const {
        return {"DISPLAY=" + name, "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"};
    }
    // Whether the program of this process id has connected, as the server's log of clients says.
    bool connected(pid_t client) const;
    // For a test that takes the display away under a program: SIGTERM, or SIGKILL for a crash.
    void signal(int number) {
        if (server) server->signal(number);
    }

private:
    std::unique_ptr<Child> server;
    std::string name;
};
