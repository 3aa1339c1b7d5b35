#include "tests/x11_server.h"

#include <X11/Xlib.h>

#include <cctype>
#include <string>

#include "tests/poll.h"

namespace {

// A server that has not started listening yet refuses the connection; ask until it accepts.
bool accepts(const std::string& display) {
    Display* d = XOpenDisplay(display.c_str());
    if (!d) return false;
    XCloseDisplay(d);
    return true;
}

// The number Xvfb wrote, once it has written the whole line; empty until then.
std::string number(const std::string& out) {
    if (out.empty() || out.back() != '\n') return "";
    std::string digits = out.substr(0, out.size() - 1);
    for (char c : digits)
        if (!std::isdigit(static_cast<unsigned char>(c))) return "";
    return digits;
}

}  // namespace

// At audit level 2 the server logs each client that connects on its standard error, with the
// client's process id: "... client 2 connected from local host ( uid=0 gid=0 pid=1234 )".
bool XServer::connected(pid_t client) const {
    return server &&
           server->err().find(" pid=" + std::to_string(client) + " )") != std::string::npos;
}

// Xvfb picks a free number itself and writes it on its standard output (-displayfd 1), as
// scripts/xvfb.sh has it do for the scripts, so tests side by side never race for one. Only the
// abstract local socket, no socket or lock file: a server a test kills leaves nothing in /tmp.
XServer::XServer(int depth, const std::vector<std::string>& options) {
    std::vector<std::string> args{
        "-displayfd", "1",      "-screen",   "0",    "1024x768x" + std::to_string(depth),
        "-nolisten",  "tcp",    "-nolisten", "unix", "-nolock",
        "-noreset",   "-audit", "2"};
    args.insert(args.end(), options.begin(), options.end());
    auto xvfb = std::make_unique<Child>("Xvfb", args, std::vector<std::string>{});
    if (!xvfb->started()) return;
    std::string n;
    bool up = eventually([&] {
        n = number(xvfb->out());
        return (!n.empty() && accepts(":" + n)) ||
               xvfb->wait(std::chrono::milliseconds(0)).has_value();
    });
    if (up && !n.empty() && !xvfb->wait(std::chrono::milliseconds(0))) {
        server = std::move(xvfb);
        name = ":" + n;
    }
}
