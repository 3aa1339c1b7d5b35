#pragma once

#include <gtest/gtest.h>

#include <cstdlib>

#include "kit/pointer.h"
#include "kit/readlog.h"
#include "physics/circle.h"
#include "tests/kitcalls.h"

// Every test that touches the process-wide state starts, and leaves the next test, as a fresh
// program would find it: the step and the initial pull, rand() as never seeded, and the headless
// kit with no hooks, no log, no record of reads and the pointer not yet moved.
class FreshProcess : public ::testing::Test {
public:
    // For helpers that start a run as a fresh program would, inside a test.
    static void reset() {
        timestep = 0.01;
        acceleration = Vector(0, 500);
        std::srand(1);
        kitcalls::log(nullptr);
        kitcalls::onpointerread(nullptr);
        kit::setpointer(0, 0);
        kit::stopreadlog();
    }

protected:
    void SetUp() override { reset(); }
    void TearDown() override { reset(); }
};
