/*
 * Tests power-message delivery through run loops. A registration receives messages only once its
 * port's source is added, and stops after deregistration or port destruction. Messages arrive on
 * the registering thread's loop. turn() runs the main loop once so that queued blocks execute, and
 * the callbacks record what arrived.
 */
#include "platform/iokit/power/SystemPower.h"

#include "platform/foundation/runloop/CFRunLoop.h"
// Both IOKit headers in one file: their types are defined once.
#include "platform/iokit/IOKitLib.h"
#include "platform/iokit/USBDeviceInterface.h"

#include "platform/darwin/test/WaitUntil.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace platform::iokit;
using platform::foundation::RunLoop;

namespace {

// Shared by the first two tests, which clear it first; the callback appends on the main thread
// during turn().
std::vector<natural_t> s_seen;
void callback(void*, io_service_t, natural_t type, void*) { s_seen.push_back(type); }

// Passes a deadline of now, so the pass handles what is queued without waiting for more.
void turn() { RunLoop::main().runMode(platform::foundation::kCFRunLoopDefaultMode, platform::darwin::now(), false); }

TEST(SystemPower, MessagesReachRegistrationsWithASourceInTheRunLoopOnly)
{
    s_seen.clear();
    IONotificationPortRef port = nullptr;
    io_object_t notifier = 0;
    io_connect_t root = IORegisterForSystemPower(nullptr, &port, callback, &notifier);
    EXPECT_NE(root, 0u);
    // Posted before the source is in any loop, so this registration is skipped and the turn
    // delivers nothing.
    postSystemPowerMessage(kIOMessageSystemWillSleep);
    turn();
    EXPECT_TRUE(s_seen.empty());
    // From here on, the port's source is in this thread's loop, which turn() runs as the main
    // loop.
    platform::foundation::CFRunLoopAddSource(platform::foundation::CFRunLoopGetCurrent(), IONotificationPortGetRunLoopSource(port), platform::foundation::kCFRunLoopDefaultMode);
    postSystemPowerMessage(kIOMessageSystemHasPoweredOn);
    turn();
    EXPECT_EQ(s_seen, std::vector<natural_t>{kIOMessageSystemHasPoweredOn});
    EXPECT_EQ(IODeregisterForSystemPower(&notifier), 0);
    IONotificationPortDestroy(port);
    // After deregistration and destruction there is no registration left, so the count stays at
    // one.
    postSystemPowerMessage(kIOMessageSystemWillSleep);
    turn();
    EXPECT_EQ(s_seen.size(), 1u);
}

TEST(SystemPower, DestroyingThePortEndsItsRegistration)
{
    s_seen.clear();
    // The port adds one live IOKit object, and destroying it must bring the count back.
    std::size_t const outstanding = IOKitOutstandingObjects();
    IONotificationPortRef port = nullptr;
    io_object_t notifier = 0;
    IORegisterForSystemPower(nullptr, &port, callback, &notifier);
    platform::foundation::CFRunLoopAddSource(platform::foundation::CFRunLoopGetCurrent(),
                                             IONotificationPortGetRunLoopSource(port),
                                             platform::foundation::kCFRunLoopDefaultMode);
    EXPECT_EQ(IOKitOutstandingObjects(), outstanding + 1);
    // The port is destroyed without deregistering; this alone ends the registration, as the later
    // kIOReturnBadArgument shows.
    IONotificationPortDestroy(port);
    EXPECT_EQ(IOKitOutstandingObjects(), outstanding);
    postSystemPowerMessage(kIOMessageSystemWillSleep);
    turn();
    EXPECT_TRUE(s_seen.empty());
    EXPECT_EQ(IODeregisterForSystemPower(&notifier), kIOReturnBadArgument);
}

// Counts a registration's messages by thread.
struct SystemPowerTestTally {
    // Set by the worker before it registers and read by the callback on whichever thread delivers,
    // so it is atomic.
    std::atomic<std::thread::id> owner;
    std::atomic<int> onOwner{0}, elsewhere{0};
};
void systemPowerTestCount(void* refcon, io_service_t, natural_t, void*)
{
    auto* tally = static_cast<SystemPowerTestTally*>(refcon);
    // Increments onOwner when delivery happens on the registering thread, and elsewhere otherwise.
    ++(std::this_thread::get_id() == tally->owner.load() ? tally->onOwner : tally->elsewhere);
}

TEST(SystemPower, MessagesReachTheLoopOfTheRegisteringThreadNotTheMainOne)
{
    using platform::darwin::test::waitUntil;
    namespace fd = platform::foundation;
    SystemPowerTestTally tally;
    std::atomic<bool> registered{false};
    // The worker registers, adds its source to its own loop, then runs that loop in 10 ms steps
    // until a message arrives or the wait limit passes.
    std::thread worker([&] {
        tally.owner = std::this_thread::get_id();
        IONotificationPortRef port = nullptr;
        io_object_t notifier = 0;
        IORegisterForSystemPower(&tally, &port, systemPowerTestCount, &notifier);
        fd::CFRunLoopAddSource(fd::CFRunLoopGetCurrent(), IONotificationPortGetRunLoopSource(port), fd::kCFRunLoopDefaultMode);
        // Set only after the source is added, so the main thread posts when the worker's loop can
        // already take the message.
        registered = true;
        waitUntil([&] { return tally.onOwner + tally.elsewhere > 0; }, platform::darwin::test::kWaitLimit, [] {
            RunLoop::current().runMode(fd::kCFRunLoopDefaultMode, platform::darwin::now() + std::chrono::milliseconds(10), true);
        });
        // Teardown reverses setup: the source leaves the loop, then the registration ends, then
        // the port is freed.
        fd::CFRunLoopRemoveSource(fd::CFRunLoopGetCurrent(), IONotificationPortGetRunLoopSource(port), fd::kCFRunLoopDefaultMode);
        IODeregisterForSystemPower(&notifier);
        IONotificationPortDestroy(port);
    });
    EXPECT_TRUE(waitUntil([&] { return registered.load(); }));
    postSystemPowerMessage(kIOMessageSystemHasPoweredOn);
    turn(); // the main loop's turn must not deliver it
    worker.join();
    // Exactly one delivery, made on the worker's thread.
    EXPECT_EQ(tally.onOwner, 1);
    EXPECT_EQ(tally.elsewhere, 0) << "delivered on another thread";
}

} // namespace
