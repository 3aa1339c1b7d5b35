#pragma once

#include <memory>
#include <string>

#include "tests/child.h"

// A private Xvfb, 1024x768 at 24 bits, on a display number no one else uses, listening on its
// local socket only. It is stopped when this goes, and its number is then free again.
class XServer {
public:
    XServer();
    bool ok() const { return server != nullptr; }
    // ":N", for DISPLAY.
    const std::string& display() const { return name; }

private:
    std::unique_ptr<Child> server;
    std::string name;
};
