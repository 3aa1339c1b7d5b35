#pragma once

#include <gtest/gtest.h>

#include <cstdlib>

#include "app/scenestate.h"
#include "app/sessionlog.h"
#include "kit/keys.h"
#include "kit/pointer.h"
#include "physics/circle.h"
#include "tests/kitcalls.h"

// Every test that touches the process-wide state starts, and leaves the next test, as a fresh
// program would find it: the step and the initial pull, rand() as never seeded, and the headless
// kit with no hooks, no log, no record of the session, no wake waiting and the pointer not yet
// moved.
class FreshProcess : public ::testing::Test {
public:
    // For helpers that start a run as a fresh program would, inside a test.
    static void reset() {
        timestep = 0.01;
        // A scene put back to its start puts the pull back to its first value.
        SceneState scene = startstate(makecircles());
        restorestate(scene, startstate(makecircles()));
        std::srand(1);
        kitcalls::log(nullptr);
        kitcalls::onpointerread(nullptr);
        kit::resetpointer();
        kit::takewake();
        sessionlog::stop();
    }

protected:
    void SetUp() override { reset(); }
    void TearDown() override { reset(); }
};
