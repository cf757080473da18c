#pragma once
// Test fixture for code driven by the main run loop: the loop starts and ends each test empty,
// and time is a virtual clock that moves on only while the loop waits.

#include "platform/darwin/VirtualClock.h"
#include "platform/foundation/runloop/RunLoop.h"

#include <gtest/gtest.h>

namespace platform::foundation::testing {

class VirtualTimeTest : public ::testing::Test {
protected:
    void SetUp() override { RunLoop::main().reset(); }
    void TearDown() override { RunLoop::main().reset(); }
    // Runs the main loop in the default mode for the (virtual) time.
    void runFor(Duration d) { RunLoop::main().runMode(kCFRunLoopDefaultMode, platform::darwin::now() + d, false); }
    // One turn: pending calls, due timers, native events and the work before waiting.
    void turn() { runFor(Duration::zero()); }

    platform::darwin::VirtualClock m_clock;
    platform::darwin::ScopedClock m_scoped{m_clock};
};

} // namespace platform::foundation::testing
