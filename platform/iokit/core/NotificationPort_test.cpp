// A notification port's run-loop source and the bus watch: a destroyed port's source leaves its
// loop and is never taken for another port's, the watch ends with the last notification that its
// loop serves, and each delivery calls only the notifications it brings services to.

#include "platform/iokit/IOKitLib.h"
#include "platform/iokit/sim/SimBusTesting.h"
#include "platform/iokit/sim/StandardDevice.h"

#include "platform/foundation/runloop/CFRunLoop.h"

#include <gtest/gtest.h>

#include <memory>

using namespace platform::iokit;
namespace fd = platform::foundation;

namespace {

class NotificationPortTest : public sim::SimBusTest {
protected:
    void SetUp() override
    {
        SimBusTest::SetUp();
        fd::RunLoop::main().reset();
        ASSERT_EQ(IOMasterPort(MACH_PORT_NULL, &m_master), kIOReturnSuccess);
    }
    void TearDown() override
    {
        mach_port_deallocate(mach_task_self(), m_master);
        EXPECT_EQ(sim::Bus::instance().listenerCount(), 0u) << "no watch left behind";
        fd::RunLoop::main().reset();
        SimBusTest::TearDown();
    }

    IONotificationPortRef makePort() { return IONotificationPortCreate(m_master); }
    static void addToMainLoop(IONotificationPortRef port)
    {
        fd::CFRunLoopAddSource(fd::CFRunLoopGetCurrent(), IONotificationPortGetRunLoopSource(port), fd::kCFRunLoopDefaultMode);
    }
    // A first-match notification of every USB device through the port, its iterator drained.
    static io_iterator_t matchEveryDevice(IONotificationPortRef port)
    {
        io_iterator_t iterator = 0;
        EXPECT_EQ(IOServiceAddMatchingNotification(port, kIOFirstMatchNotification, IOServiceMatching("IOUSBDevice"),
                                                   nullptr, nullptr, &iterator),
                  kIOReturnSuccess);
        while (io_service_t service = IOIteratorNext(iterator))
            IOObjectRelease(service);
        return iterator;
    }
    static void turn() { fd::RunLoop::main().runMode(fd::kCFRunLoopDefaultMode, platform::darwin::now(), false); }
    static bool watching() { return sim::Bus::instance().listenerCount() != 0; }

private:
    mach_port_t m_master = 0;
};

TEST_F(NotificationPortTest, DestroyingAPortTakesItsSourceOutOfItsLoop)
{
    IONotificationPortRef port = makePort();
    addToMainLoop(port);
    std::weak_ptr<fd::RunLoopSource> const source = IONotificationPortGetRunLoopSource(port)->shared_from_this();
    IONotificationPortDestroy(port);
    EXPECT_TRUE(source.expired()) << "the loop still holds the freed port's source";
}

TEST_F(NotificationPortTest, ALateFirstTurnOfAFreedPortsSourceServesNoOtherPort)
{
    // A port destroyed from another thread while its loop is about to give its source the first
    // turn: the turn comes after the port is freed, when a new port (perhaps at the same
    // address) registers a notification that its own loop has not served. Nothing may watch.
    IONotificationPortRef const freed = makePort();
    std::shared_ptr<fd::RunLoopSource> const late = IONotificationPortGetRunLoopSource(freed)->shared_from_this();
    IONotificationPortDestroy(freed);
    IONotificationPortRef port = makePort();
    io_iterator_t const iterator = matchEveryDevice(port);
    fd::RunLoop::main().addSource(late, fd::kCFRunLoopDefaultMode);
    turn();
    EXPECT_FALSE(watching()) << "the new port was taken for the freed one";
    late->invalidate();
    IOObjectRelease(iterator);
    IONotificationPortDestroy(port);
}

TEST_F(NotificationPortTest, ReleasingTheLastIteratorClosesTheBusWatch)
{
    IONotificationPortRef port = makePort();
    addToMainLoop(port);
    io_iterator_t const first = matchEveryDevice(port);
    io_iterator_t const second = matchEveryDevice(port);
    turn();
    ASSERT_TRUE(watching());
    IOObjectRelease(first);
    EXPECT_TRUE(watching()) << "a notification is left";
    IOObjectRelease(second);
    EXPECT_FALSE(watching()) << "the port lives on, but no notification";
    IONotificationPortDestroy(port);
}

// A port holding a first-match and a termination notification, as a watching discovery's does:
// plugging calls the first-match callback once, and the unplugging that follows calls only the
// termination callback, however the callbacks treat their iterators.
TEST_F(NotificationPortTest, EachDeliveryCallsOnlyTheNotificationsItBringsServicesTo)
{
    struct Calls {
        int count = 0;
        int services = 0;
    };
    IOServiceMatchingCallback const count = [](void* refcon, io_iterator_t iterator) {
        auto& calls = *static_cast<Calls*>(refcon);
        ++calls.count;
        while (io_service_t service = IOIteratorNext(iterator)) {
            ++calls.services;
            IOObjectRelease(service);
        }
    };
    IONotificationPortRef port = makePort();
    addToMainLoop(port);
    Calls matched, terminated;
    io_iterator_t first = 0, termination = 0;
    ASSERT_EQ(IOServiceAddMatchingNotification(port, kIOFirstMatchNotification, IOServiceMatching("IOUSBDevice"), count,
                                               &matched, &first),
              kIOReturnSuccess);
    ASSERT_EQ(IOServiceAddMatchingNotification(port, kIOTerminatedNotification, IOServiceMatching("IOUSBDevice"), count,
                                               &terminated, &termination),
              kIOReturnSuccess);
    ASSERT_EQ(IOIteratorNext(first), 0u) << "the bus is empty";
    turn();
    ASSERT_TRUE(watching());

    auto const device = sim::makeStandardDevice({0x1234, 0x5670, 1});
    struct Step {
        char const* what;
        bool plug;
        int matchedCalls;
        int terminatedCalls;
    };
    Step const steps[] = {
        {"plug", true, 1, 0},
        {"unplug", false, 1, 1},
        {"plug again", true, 2, 1},
        {"unplug again", false, 2, 2},
    };
    for (Step const& step : steps) {
        SCOPED_TRACE(step.what);
        if (step.plug)
            device->plug();
        else
            device->unplug();
        for (int i = 0; i < 3; ++i)
            turn(); // the watch's report, then the port's source it signals
        EXPECT_EQ(matched.count, step.matchedCalls);
        EXPECT_EQ(terminated.count, step.terminatedCalls);
    }
    EXPECT_EQ(matched.services, 2);
    EXPECT_EQ(terminated.services, 2);
    IOObjectRelease(first);
    IOObjectRelease(termination);
    IONotificationPortDestroy(port);
}

} // namespace
