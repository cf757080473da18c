// A watching factory on the real USB back end: devices emulated at the kernel interface
// (platform/iokit/usbfs/test/EmulatedUsbfs.h) are plugged in and unplugged, udev monitors hear
// their uevents, and the main run loop reports them.

#include "usb/discovery/USBDeviceFactory.h"
#include "usb/discovery/WatchRecorder_test.h"

#include "platform/foundation/runloop/RunLoop.h"
#include "platform/iokit/Backends.h"
#include "platform/iokit/IOKitLib.h"
#include "platform/iokit/sim/Bus.h"
#include "platform/iokit/sim/Descriptors.h"
#include "platform/iokit/sim/StandardDevice.h"
#include "platform/iokit/usbfs/UsbfsBackend.h"
#include "platform/iokit/usbfs/test/EmulatedUsbfs.h"
#include "usb/db/USBDeviceDB.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <ostream>

using namespace ZV::ZHL2;
namespace iokit = platform::iokit;
namespace usbfs = platform::iokit::usbfs;

namespace {

bool const s_factoryUnderUmockdev = (usbfs::test::runUnderUmockdev(), true);

class WatchingUsbfs : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(s_factoryUnderUmockdev);
        platform::foundation::RunLoop::main().reset();
        recorder.attach(factory);
    }
    void TearDown() override
    {
        factory.deInit();
        EXPECT_EQ(recorder.offMainThread, 0) << "every report came on the main thread";
        // The next listing, on the simulated bus, terminates the services of the emulated
        // devices, and with them goes the libusb context.
        m_installedBus.reset();
        USBDeviceFactory scan;
        scan.initWithDeviceFilter(USBDeviceDB::ZVUSBDevices, false);
        iokit::sim::Bus::instance().removeAll();
        platform::foundation::RunLoop::main().reset();
    }

    // With one configuration: the kernel (and libusb reading sysfs) lists no device without.
    static std::shared_ptr<iokit::sim::Device> vireo(std::u16string serial)
    {
        return iokit::sim::makeStandardDevice({USBDeviceDB::kVendorId, USBDeviceDB::kVireoPilotaQ7ProductId, 0x0306},
                                              {u"Zavel", u"Vireo Pilota Q7", std::move(serial)},
                                              {iokit::sim::ConfigurationBuilder().interface(0, 0xFF, 0, 0).build()});
    }
    static std::string serialOf(unsigned service)
    {
        USBDeviceInfo info;
        USBDeviceFactory::getDeviceInfoForOSHandleWithFilter({service}, USBDeviceDB::VireoPilotaQ7DFU, info, true);
        return info.m_serialNumber;
    }

    usbfs::test::EmulatedUsbfs m_usbfs;
    std::unique_ptr<iokit::backend::Bus> m_bus = usbfs::makeBus(false);
    std::optional<iokit::ScopedBus> m_installedBus{std::in_place, *m_bus};
    USBDeviceFactory factory;
    test::WatchRecorder recorder;
};

TEST_F(WatchingUsbfs, ArrivalAndDepartureAreReportedFromTheRunLoop)
{
    m_usbfs.add(vireo(u"present"), 2);
    ASSERT_TRUE(factory.initWithDeviceFilter(USBDeviceDB::VireoPilotaQ7DFU, true));
    ASSERT_EQ(recorder.added.size(), 1u) << "the device present, during the start";
    EXPECT_EQ(serialOf(recorder.added[0]), "present");

    std::string const node = m_usbfs.add(vireo(u"arriving"), 3);
    ASSERT_TRUE(test::WatchRecorder::runUntil([&] { return recorder.added.size() == 2; }))
        << "the arrival was not reported";
    EXPECT_EQ(serialOf(recorder.added[1]), "arriving");

    m_usbfs.remove(node);
    ASSERT_TRUE(test::WatchRecorder::runUntil([&] { return recorder.removed.size() == 1; }))
        << "the departure was not reported";
    EXPECT_EQ(recorder.removed[0], recorder.added[1]);
    EXPECT_EQ(serialOf(recorder.added[0]), "present") << "the other device is still there";
}

TEST_F(WatchingUsbfs, NothingIsReportedAfterTheStop)
{
    ASSERT_TRUE(factory.initWithDeviceFilter(USBDeviceDB::VireoPilotaQ7DFU, true));
    std::string const node = m_usbfs.add(vireo(u"first"), 2);
    ASSERT_TRUE(test::WatchRecorder::runUntil([&] { return recorder.added.size() == 1; }));
    factory.deInit();
    m_usbfs.add(vireo(u"second"), 3);
    m_usbfs.remove(node);
    // A listing sees both changes; had anything still watched, its reports would be posted by
    // now, and one turn of the loop runs every posted call.
    USBDeviceFactory scan;
    scan.initWithDeviceFilter(USBDeviceDB::ZVUSBDevices, false);
    platform::foundation::RunLoop::main().runMode(platform::foundation::kCFRunLoopDefaultMode,
                                                  platform::darwin::now(), false);
    EXPECT_EQ(recorder.added.size(), 1u);
    EXPECT_TRUE(recorder.removed.empty());
}

// Entries of a /proc folder: the process's open descriptors or its threads.
std::size_t entries(char const* folder)
{
    std::size_t count = 0;
    for ([[maybe_unused]] auto const& entry : std::filesystem::directory_iterator(folder))
        ++count;
    return count;
}

struct Resources {
    std::size_t descriptors = entries("/proc/self/fd");
    std::size_t threads = entries("/proc/self/task");
    bool operator==(Resources const&) const = default;
};

void PrintTo(Resources const& r, std::ostream* out) { *out << r.descriptors << " descriptors, " << r.threads << " threads"; }

TEST_F(WatchingUsbfs, ScansOpenNoWatchAndAStoppedWatchLeavesNoDescriptorOrThreadBehind)
{
    m_usbfs.add(vireo(u"present"), 2);
    auto scan = [] {
        std::optional<Resources> during;
        USBDeviceFactory oneShot;
        oneShot.setCallbacks([&](USBDeviceOSHandle const&, USBDeviceFilter const&) { during.emplace(); }, {});
        EXPECT_TRUE(oneShot.initWithDeviceFilter(USBDeviceDB::VireoPilotaQ7DFU, false));
        return during;
    };
    scan(); // the first listing opens what the bus keeps (libusb's context)
    Resources const before;
    for (int i = 0; i < 20; ++i) {
        std::optional<Resources> const during = scan();
        ASSERT_TRUE(during) << "the device was not found";
        ASSERT_EQ(*during, before) << "a one-shot scan opened a watch";
    }
    EXPECT_EQ(Resources(), before) << "after 20 scans";

    ASSERT_TRUE(factory.initWithDeviceFilter(USBDeviceDB::VireoPilotaQ7DFU, true));
    platform::foundation::RunLoop::main().runMode(platform::foundation::kCFRunLoopDefaultMode,
                                                  platform::darwin::now(), false);
    Resources const watching;
    EXPECT_GT(watching.descriptors, before.descriptors) << "the watch's socket";
    EXPECT_GT(watching.threads, before.threads) << "the thread that waits for it";
    factory.deInit();
    // The waiting thread has been joined, yet the kernel may list it a moment longer: the join
    // returns as the thread lets go of its memory, before it has quite ended.
    Resources after;
    platform::darwin::test::waitUntil([&] { return (after = Resources()) == before; });
    EXPECT_EQ(after, before) << "after the watch";
}

} // namespace
