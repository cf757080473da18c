#include "platform/iokit/power/SystemPower.h"

#include "platform/foundation/runloop/CFRunLoop.h"
// Both IOKit headers in one file: their types are defined once.
#include "platform/iokit/IOKitLib.h"
#include "platform/iokit/USBDeviceInterface.h"

#include <gtest/gtest.h>

using namespace platform::iokit;
using platform::foundation::RunLoop;

namespace {

std::vector<natural_t> s_seen;
void callback(void*, io_service_t, natural_t type, void*) { s_seen.push_back(type); }

void turn() { RunLoop::main().runMode(platform::foundation::kCFRunLoopDefaultMode, platform::darwin::now(), false); }

TEST(SystemPower, MessagesReachRegistrationsWithASourceInTheRunLoopOnly)
{
    s_seen.clear();
    IONotificationPortRef port = nullptr;
    io_object_t notifier = 0;
    io_connect_t root = IORegisterForSystemPower(nullptr, &port, callback, &notifier);
    EXPECT_NE(root, 0u);
    postSystemPowerMessage(kIOMessageSystemWillSleep);
    turn();
    EXPECT_TRUE(s_seen.empty());
    platform::foundation::CFRunLoopAddSource(platform::foundation::CFRunLoopGetCurrent(), IONotificationPortGetRunLoopSource(port), platform::foundation::kCFRunLoopDefaultMode);
    postSystemPowerMessage(kIOMessageSystemHasPoweredOn);
    turn();
    EXPECT_EQ(s_seen, std::vector<natural_t>{kIOMessageSystemHasPoweredOn});
    EXPECT_EQ(IODeregisterForSystemPower(&notifier), 0);
    IONotificationPortDestroy(port);
    postSystemPowerMessage(kIOMessageSystemWillSleep);
    turn();
    EXPECT_EQ(s_seen.size(), 1u);
}

TEST(SystemPower, DestroyingThePortEndsItsRegistration)
{
    s_seen.clear();
    std::size_t const outstanding = IOKitOutstandingObjects();
    IONotificationPortRef port = nullptr;
    io_object_t notifier = 0;
    IORegisterForSystemPower(nullptr, &port, callback, &notifier);
    platform::foundation::CFRunLoopAddSource(platform::foundation::CFRunLoopGetCurrent(),
                                             IONotificationPortGetRunLoopSource(port),
                                             platform::foundation::kCFRunLoopDefaultMode);
    EXPECT_EQ(IOKitOutstandingObjects(), outstanding + 1);
    IONotificationPortDestroy(port);
    EXPECT_EQ(IOKitOutstandingObjects(), outstanding);
    postSystemPowerMessage(kIOMessageSystemWillSleep);
    turn();
    EXPECT_TRUE(s_seen.empty());
    EXPECT_EQ(IODeregisterForSystemPower(&notifier), kIOReturnBadArgument);
}

} // namespace
