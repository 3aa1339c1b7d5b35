#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/child.h"
#include "tests/x11_desktop.h"
#include "tests/x11_server.h"

// A test on an Xvfb of its own, with its own connection to it as a user's desktop: the programs
// it starts run on that display and end with the test, and none may print a sanitizer report.
class DesktopTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.ok()) << "Xvfb did not start";
        screen = std::make_unique<Desktop>(server.display());
        ASSERT_TRUE(screen->ok()) << "cannot connect to " << server.display();
    }

    // A sanitised build reports races and leaks on standard error; none may show.
    void TearDown() override {
        for (const auto& child : children)
            EXPECT_EQ(child->err().find("Sanitizer"), std::string::npos) << child->err();
        children.clear();
    }

    // Runs program on this display; the fixture keeps it and ends it after the test.
    Child* start(const std::string& program, std::vector<std::string> args = {}) {
        children.push_back(std::make_unique<Child>(program, args, server.environment()));
        return children.back().get();
    }

    XServer server;
    std::unique_ptr<Desktop> screen;
    std::vector<std::unique_ptr<Child>> children;
};
