/*
 * Drives a power manager with posted power messages and turns the main run loop by hand, so that
 * each delivery happens at a known point.
 */
#include "ui/power/PowerManager.h"

#include "platform/foundation/runloop/RunLoop.h"
#include "platform/iokit/power/SystemPower.h"

#include <gtest/gtest.h>

namespace ZV::UIA {
namespace {

using platform::foundation::RunLoop;
using platform::iokit::kIOMessageCanSystemSleep;
using platform::iokit::kIOMessageSystemHasPoweredOn;
using platform::iokit::kIOMessageSystemWillSleep;
using platform::iokit::postSystemPowerMessage;
using platform::iokit::powerChangeAcknowledgements;

// Makes one pass over the main run loop in mode with a deadline of now, so only notices already
// posted are handled.
void turn(char const* mode = platform::foundation::kCFRunLoopDefaultMode) { RunLoop::main().runMode(mode, platform::darwin::now(), false); }

TEST(PowerManager, SleepAndWakeReachTheCallbacksAndSleepIsAlwaysAllowed)
{
    int sleeps = 0, wakes = 0;
    {
        ZV::UIA::PowerManager power([&] { ++sleeps; }, [&] { ++wakes; });
        long const sleepId = postSystemPowerMessage(kIOMessageSystemWillSleep);
        // Both notices wait for a default-mode turn. The can-sleep one is acknowledged without
        // calling onSleep, which is why sleeps ends at 1.
        long const canId = postSystemPowerMessage(kIOMessageCanSystemSleep);
        // Delivered in the default mode only.
        turn(platform::foundation::NSModalPanelRunLoopMode);
        EXPECT_EQ(sleeps, 0);
        turn();
        EXPECT_EQ(sleeps, 1);
        EXPECT_EQ(powerChangeAcknowledgements(sleepId), 1);
        EXPECT_EQ(powerChangeAcknowledgements(canId), 1);
        postSystemPowerMessage(kIOMessageSystemHasPoweredOn);
        // An unknown message type falls to the default case and changes neither count.
        postSystemPowerMessage(0x1234);
        turn();
        EXPECT_EQ(wakes, 1);
    }
    // The manager is gone, so its source has left the loop and this notice reaches no callback.
    postSystemPowerMessage(kIOMessageSystemWillSleep);
    turn();
    EXPECT_EQ(sleeps, 1);
}

TEST(PowerManager, ASleepWithoutCallbacksIsAcknowledged)
{
    // Null callbacks are skipped, yet the sleep notice is still acknowledged once.
    ZV::UIA::PowerManager power(nullptr, nullptr);
    long const id = postSystemPowerMessage(kIOMessageSystemWillSleep);
    turn();
    EXPECT_EQ(powerChangeAcknowledgements(id), 1);
}

} // namespace
}  // namespace ZV::UIA
