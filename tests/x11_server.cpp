#include "tests/x11_server.h"

#include <X11/Xlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include "tests/poll.h"

namespace {

bool exists(const std::string& path) {
    struct stat s;
    return stat(path.c_str(), &s) == 0;
}

// A server that has not started listening yet refuses the connection; ask until it accepts.
bool accepts(const std::string& display) {
    Display* d = XOpenDisplay(display.c_str());
    if (!d) return false;
    XCloseDisplay(d);
    return true;
}

}  // namespace

// Numbers start from the process id, so tests running side by side pick different ones; a
// number taken meanwhile makes Xvfb stop at once, and the next is tried.
XServer::XServer() {
    int first = 300 + static_cast<int>(getpid() % 30000);
    for (int n = first; n < first + 50; ++n) {
        std::string number = std::to_string(n);
        if (exists("/tmp/.X" + number + "-lock") || exists("/tmp/.X11-unix/X" + number)) continue;
        auto xvfb = std::make_unique<Child>(
            "Xvfb",
            std::vector<std::string>{":" + number, "-screen", "0", "1024x768x24", "-nolisten",
                                     "tcp", "-noreset"},
            std::vector<std::string>{});
        if (!xvfb->started()) return;
        bool up = eventually([&] {
            return accepts(":" + number) || xvfb->wait(std::chrono::milliseconds(0)).has_value();
        });
        if (up && !xvfb->wait(std::chrono::milliseconds(0))) {
            server = std::move(xvfb);
            name = ":" + number;
            return;
        }
    }
}
