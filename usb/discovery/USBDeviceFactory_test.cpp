/*
 * Tests USBDeviceFactory discovery on the simulated IOKit bus. One-shot scans check which filters
 * IOKit matches by both ids in its matching dictionary and which are compared by hand after
 * reading each device. They also check how identity is read for plain, HID and legacy-driver
 * devices, and that no IOKit object stays held. The Watching fixture then runs the main run loop
 * to check that arrivals and departures are reported there, and that a stop, a restart or a
 * replaced callback cuts off reports from the match it ended. It also checks that a terminated HID
 * service leaves the identity cache.
 */
#include "usb/discovery/USBDeviceFactory.h"

#include "usb/db/USBDeviceDB.h"
#include "usb/discovery/FX2Device_MACOS.h"
#include "usb/discovery/HIDDevice_MACOS.h"
#include "usb/discovery/WatchRecorder_test.h"

#include "platform/iokit/sim/LegacyDriver.h"
#include "platform/iokit/sim/SimBusTesting.h"
#include "platform/iokit/sim/StandardDevice.h"

#include <gtest/gtest.h>

#include <boost/thread/thread.hpp>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

using namespace ZV::ZHL2;
namespace iokit = platform::iokit;
namespace sim = platform::iokit::sim;
using namespace std::chrono_literals;

namespace {

// One report: the service and the copy of the factory's filter handed to the callback, whose
// m_type is the kind the factory chose from the class name.
struct Found {
    unsigned service;
    USBDeviceFilter filter;
};

class Discovery : public sim::SimBusTest {
protected:
    // A one-shot scan; the devices reported, in order.
    std::vector<Found> scan(USBDeviceFilter const& filter, bool* started = nullptr)
    {
        // The factory is local, so it is destroyed, and stopped, when scan returns; only devices
        // listed during the start are recorded.
        std::vector<Found> found;
        USBDeviceFactory factory;
        // Only the arrival callback is set, so departures are never recorded here.
        factory.setCallbacks([&](USBDeviceOSHandle const& h, USBDeviceFilter const& f) { found.push_back({h.m_service, f}); },
                             {});
        // Passing false makes this a one-shot scan rather than a watch; started receives the
        // start's own result, which is false only when the start itself fails.
        bool const ok = factory.initWithDeviceFilter(filter, false);
        if (started)
            *started = ok;
        return found;
    }

    std::shared_ptr<sim::Device> plugged(sim::Identity identity, std::u16string serial = u"SN")
    {
        auto device = sim::makeStandardDevice(identity, {u"Zavel", u"Vireo", std::move(serial)});
        device->plug();
        return device;
    }

    // HID registry properties for a device; the version 0x0307 is what
    // HidFilterReportsEveryHidDeviceOfTheVendorAsKindTwo reads back as m_releaseNumber.
    static iokit::backend::Properties hidProperties(std::uint16_t vendor, std::uint16_t product, std::string serial)
    {
        return {{"VendorID", vendor},
                {"ProductID", product},
                {"VersionNumber", 0x0307},
                {"Manufacturer", std::string("Zavel")},
                {"Product", std::string("Vireo Pilota Q7")},
                {"SerialNumber", std::move(serial)}};
    }

    static std::vector<std::uint8_t> legacyRecord(std::uint16_t vendor, std::uint16_t product, std::uint16_t version)
    {
        // Value-initialised, so the fields written with five bytes and no terminator still end in
        // zeros after them.
        QuorvUSBDeviceInfo record{};
        record.m_vendorId = vendor;
        record.m_productId = product;
        std::memcpy(record.m_serialNumber, "LEG-1", 5);
        // The product name fills its whole field; LegacyDriverDevices expects all of it back, 33
        // characters.
        std::memset(record.m_productName, 'P', sizeof record.m_productName); // no zero byte at all
        std::memcpy(record.m_manufacturer, "Zavel", 5);
        record.m_version = version;
        // The record's object bytes, as the simulated legacy driver hands them out.
        auto const* bytes = reinterpret_cast<std::uint8_t const*>(&record);
        return {bytes, bytes + sizeof record};
    }

    std::uint16_t const m_vendor = USBDeviceDB::kVendorId;
    std::uint16_t const m_product = USBDeviceDB::kVireoPilotaQ7ProductId;
};

// The filter has both ids on IOUSBDevice, so the dictionary does the matching: sibling differs in
// product id, stranger in vendor id, and neither is read.
TEST_F(Discovery, BothIdsMatchThroughTheDictionary)
{
    auto target = plugged({m_vendor, m_product, 1});
    auto sibling = plugged({m_vendor, static_cast<std::uint16_t>(m_product + 0x10), 1});
    auto stranger = plugged({0x0001, m_product, 1});
    auto found = scan(USBDeviceDB::VireoPilotaQ7DFU);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].filter.m_type, eUSBDeviceTypeVendor);
    for (auto* device : {&target, &sibling, &stranger})
        EXPECT_TRUE((*device)->requestLog().empty()) << "no identity read";
    USBDeviceInfo info;
    ASSERT_TRUE(USBDeviceFactory::getDeviceInfoForOSHandleWithFilter({found[0].service}, found[0].filter, info, true));
    EXPECT_EQ(info.m_productId, m_product);
}

// a and b share the vendor id, and a and c share product id 0x1110.
TEST_F(Discovery, OneIdIsComparedByHand)
{
    auto a = plugged({m_vendor, 0x1110, 1});
    auto b = plugged({m_vendor, 0x2220, 1});
    auto c = plugged({0x0001, 0x1110, 1});
    EXPECT_EQ(scan(USBDeviceDB::ZVUSBDevices).size(), 2u);
    // Product id only: the dictionary gets no ids, so isWanted reads every device and keeps a and
    // c.
    EXPECT_EQ(scan(USBDeviceFilter(eUSBDeviceTypeGeneric, "", "IOUSBDevice", 0, 0x1110)).size(), 2u);
    // No ids at all: every IOUSBDevice is reported, all three.
    EXPECT_EQ(scan(USBDeviceDB::USBDevices).size(), 3u);
}

// A vendor id on IOHIDDevice is compared by hand through getHIDDeviceInfo; c's vendor 0x0001
// fails, and both survivors come back typed HID although the filter said generic.
TEST_F(Discovery, HidFilterReportsEveryHidDeviceOfTheVendorAsKindTwo)
{
    auto a = plugged({m_vendor, m_product, 1});
    a->setHidProperties(hidProperties(m_vendor, m_product, "A"));
    auto b = plugged({m_vendor, 0x4440, 1});
    b->setHidProperties(hidProperties(m_vendor, 0x4440, "B"));
    auto c = plugged({0x0001, 0x4440, 1});
    c->setHidProperties(hidProperties(0x0001, 0x4440, "C"));
    auto found = scan(USBDeviceFilter(eUSBDeviceTypeGeneric, "", "IOHIDDevice", m_vendor, 0));
    ASSERT_EQ(found.size(), 2u);
    for (auto const& f : found)
        EXPECT_EQ(f.filter.m_type, eUSBDeviceTypeHID);

    USBDeviceInfo info;
    ASSERT_TRUE(USBDeviceFactory::getDeviceInfoForOSHandleWithFilter({found[0].service}, found[0].filter, info, false));
    EXPECT_EQ(info.m_releaseNumber, 0x0307);
    EXPECT_EQ(info.m_product, "Vireo Pilota Q7");
    EXPECT_EQ(info.m_serialNumber, "A") << "HID texts are read whatever the flag";
}

TEST_F(Discovery, HidIdentityIsReadFromTheRegistryOnce)
{
    auto device = plugged({m_vendor, m_product, 1});
    device->setHidProperties(hidProperties(m_vendor, m_product, "first"));
    // The scan's filter compares ids by hand, so identity is read here, and that first read is
    // kept.
    auto found = scan(USBDeviceDB::VireoPilotaQ7);
    ASSERT_EQ(found.size(), 1u);
    // Changed after the scan: reading again still gives the first serial, not the registry's new
    // one.
    device->setHidProperties(hidProperties(m_vendor, m_product, "second"));
    USBDeviceInfo info;
    ASSERT_TRUE(USBDeviceFactory::getDeviceInfoForOSHandleWithFilter({found[0].service}, found[0].filter, info, true));
    EXPECT_EQ(info.m_serialNumber, "first");
}

TEST_F(Discovery, MissingHidKeysLeaveFieldsAlone)
{
    auto device = plugged({m_vendor, m_product, 1});
    // ProductID has the wrong type, Product is a number, and the text keys are absent.
    device->setHidProperties(iokit::backend::Properties{{"VendorID", m_vendor}, {"ProductID", std::string("not a number")},
                                                        {"Product", 7}});
    // No ids, so isWanted reads nothing during the scan; the only read is the explicit one below.
    auto found = scan(USBDeviceFilter(eUSBDeviceTypeHID, "", "IOHIDDevice", 0, 0));
    ASSERT_EQ(found.size(), 1u);
    USBDeviceInfo info;
    // Preset values that keys missing or of the wrong type must leave untouched.
    info.m_productId = 0x5555;
    info.m_product = "kept";
    ASSERT_TRUE(USBDeviceFactory::getDeviceInfoForOSHandleWithFilter({found[0].service}, found[0].filter, info, true));
    EXPECT_EQ(info.m_vendorId, m_vendor);
    EXPECT_EQ(info.m_productId, 0x5555);
    EXPECT_EQ(info.m_product, "kept");
}

TEST_F(Discovery, EmptyClassNameGivesFalseAndNoCallback)
{
    plugged({m_vendor, m_product, 1});
    bool started = true;
    // With a null class name, the start returns false before any notification is registered, so
    // nothing is reported.
    EXPECT_TRUE(scan(USBDeviceFilter(eUSBDeviceTypeGeneric, nullptr, nullptr, 0, 0), &started).empty());
    EXPECT_FALSE(started);
}

TEST_F(Discovery, NoMatchingDeviceIsStillASuccessfulScan)
{
    bool started = false;
    // Zero matches, on an empty bus and then with a foreign device, are still a successful start.
    EXPECT_TRUE(scan(USBDeviceDB::VireoPilotaQ7DFU, &started).empty());
    EXPECT_TRUE(started);
    plugged({0x0001, 0x0002, 1});
    EXPECT_TRUE(scan(USBDeviceDB::VireoPilotaQ7DFU, &started).empty());
    EXPECT_TRUE(started);
}

TEST_F(Discovery, SecondInitStopsTheFirstMatch)
{
    auto a = plugged({m_vendor, m_product, 1});
    auto b = plugged({m_vendor, 0x4440, 1});
    // Baseline before watching; the watch adds its port, two iterators and one reference per seen
    // service.
    std::size_t const idle = iokit::IOKitOutstandingObjects();
    int added = 0;
    USBDeviceFactory factory;
    factory.setCallbacks([&](USBDeviceOSHandle const&, USBDeviceFilter const&) { ++added; }, {});
    ASSERT_TRUE(factory.initWithDeviceFilter(USBDeviceDB::ZVUSBDevices, true));
    EXPECT_TRUE(factory.isInitialised());
    std::size_t const watchingTwo = iokit::IOKitOutstandingObjects();
    EXPECT_GT(watchingTwo, idle);
    // The restart stops the first match first, releasing its two seen services; the new filter's
    // dictionary matches only a, so one is held again, net one fewer.
    ASSERT_TRUE(factory.initWithDeviceFilter(USBDeviceDB::VireoPilotaQ7DFU, true));
    EXPECT_EQ(iokit::IOKitOutstandingObjects(), watchingTwo - 1) << "the first match's services were let go";
    // Two reports from the first filter and one from the second: 2 + 1 = 3.
    EXPECT_EQ(added, 3);
    factory.deInit();
    // A second stop finds nothing left to release and is harmless.
    factory.deInit();
    EXPECT_FALSE(factory.isInitialised());
    EXPECT_EQ(iokit::IOKitOutstandingObjects(), idle);
}

TEST_F(Discovery, OneShotScanLeavesNothingHeld)
{
    auto a = plugged({m_vendor, m_product, 1});
    std::size_t const idle = iokit::IOKitOutstandingObjects();
    USBDeviceFactory factory;
    EXPECT_TRUE(factory.initWithDeviceFilter(USBDeviceDB::ZVUSBDevices, false));
    // A one-shot scan releases every object yet leaves the initialised flag set.
    EXPECT_TRUE(factory.isInitialised()) << "the flag stays as the match left it";
    EXPECT_EQ(iokit::IOKitOutstandingObjects(), idle);
}

TEST_F(Discovery, LegacyDriverDevices)
{
    auto device = plugged({m_vendor, 0x3330, 1});
    auto driver = std::make_shared<sim::LegacyDriver>(legacyRecord(m_vendor, 0x3330, 0x0102));
    device->setLegacyDriver(driver);
    // The class name makes the type legacy-driver whatever the filter says; both ids are compared
    // by hand with FX2Device, since only IOUSBDevice puts them in the dictionary.
    auto found = scan(USBDeviceFilter(eUSBDeviceTypeGeneric, "", "de_quorv_driver_ZVUSBAudioDevice", m_vendor, 0x3330));
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].filter.m_type, eUSBDeviceTypeLegacyDriver);
    USBDeviceInfo info;
    ASSERT_TRUE(USBDeviceFactory::getDeviceInfoForOSHandleWithFilter({found[0].service}, found[0].filter, info, true));
    EXPECT_EQ(info.m_releaseNumber, 0x0102);
    EXPECT_EQ(info.m_serialNumber, "LEG-1");
    EXPECT_EQ(info.m_manufacturer, "Zavel");
    EXPECT_EQ(info.m_product, std::string(33, 'P')) << "a text without a zero ends with its field";
    // Vendor 0x0001 differs from the record's vendor, so the device is rejected.
    EXPECT_TRUE(scan(USBDeviceFilter(eUSBDeviceTypeLegacyDriver, "", "de_quorv_driver_ZVUSBAudioDevice", 0x0001, 0)).empty());
}

TEST_F(Discovery, LegacyDriverWithoutInformationIsReportedAfterItsWaits)
{
    auto device = plugged({m_vendor, 0x3330, 1});
    auto driver = std::make_shared<sim::LegacyDriver>(legacyRecord(m_vendor, 0x3330, 0x0102), 4);
    device->setLegacyDriver(driver);
    // The simulated clock: the expected elapsed time is exact.
    auto const start = platform::darwin::now();
    USBDeviceInfo info;
    info.m_releaseNumber = 9;
    auto found = scan(USBDeviceFilter(eUSBDeviceTypeLegacyDriver, "", "de_quorv_driver_ZVUSBAudioDevice", m_vendor, 0));
    ASSERT_EQ(found.size(), 1u);
    // The driver is asked four times, and the simulated clock advances exactly 600 ms before the
    // device is accepted.
    EXPECT_EQ(platform::darwin::now() - start, 600ms);
    EXPECT_EQ(driver->calls(), 4);
}

TEST_F(Discovery, LegacyDriverFailureRejectsTheDevice)
{
    auto device = plugged({m_vendor, 0x3330, 1});
    // The driver answers every read with kIOReturnNotResponding.
    device->setLegacyDriver(std::make_shared<sim::LegacyDriver>(legacyRecord(m_vendor, 0x3330, 1), 0, iokit::kIOReturnNotResponding));
    // With a vendor id, the failed read yields no matching id, so the device is rejected.
    EXPECT_TRUE(scan(USBDeviceFilter(eUSBDeviceTypeLegacyDriver, "", "de_quorv_driver_ZVUSBAudioDevice", m_vendor, 0)).empty());
    // Without ids, isWanted returns true without reading, so the device is reported.
    EXPECT_EQ(scan(USBDeviceFilter(eUSBDeviceTypeLegacyDriver, "", "de_quorv_driver_ZVUSBAudioDevice", 0, 0)).size(), 1u)
        << "without ids nothing is read";
}

TEST_F(Discovery, InfoByKind)
{
    auto device = plugged({m_vendor, m_product, 0x0307}, u"PQ7-42");
    auto found = scan(USBDeviceDB::VireoPilotaQ7DFU);
    ASSERT_EQ(found.size(), 1u);
    USBDeviceInfo info;
    ASSERT_TRUE(USBDeviceFactory::getDeviceInfoForOSHandleWithFilter({found[0].service}, found[0].filter, info, true));
    EXPECT_EQ(info.m_serialNumber, "PQ7-42");
    // Kind 9 matches no type the lookup knows, so it gives false.
    EXPECT_FALSE(USBDeviceFactory::getDeviceInfoForOSHandleWithFilter(
        {found[0].service}, USBDeviceFilter(static_cast<eUSBDeviceType>(9), "", "IOUSBDevice", 0, 0), info, true));
    device->unplug();
    // Listing the bus again lets the unplugged device's service terminate, so the lookup after it
    // finds nothing.
    scan(USBDeviceDB::USBDevices);
    EXPECT_FALSE(USBDeviceFactory::getDeviceInfoForOSHandleWithFilter({found[0].service}, found[0].filter, info, true));
}

// OSImpl has no lock; each scan's factory is created, fed and stopped on its own thread.
TEST_F(Discovery, ScansFromTwoThreads)
{
    auto a = plugged({m_vendor, m_product, 1});
    auto b = plugged({m_vendor, 0x4440, 1});
    std::atomic<int> wrong{0};
    boost::thread_group threads;
    for (int t = 0; t < 2; ++t) {
        threads.create_thread([&] {
            for (int i = 0; i < 100; ++i) {
                // Each scan must see exactly the two vendor devices.
                if (scan(USBDeviceDB::ZVUSBDevices).size() != 2)
                    ++wrong;
            }
        });
    }
    threads.join_all();
    EXPECT_EQ(wrong.load(), 0);
}

// A watching factory on the simulated bus: the main run loop reports what is plugged in and
// unplugged after the start.
class Watching : public Discovery {
protected:
    void SetUp() override
    {
        Discovery::SetUp();
        platform::foundation::RunLoop::main().reset();
        // Counted after the base set-up, so TearDown can check that the stop released everything
        // the watch took.
        m_idle = iokit::IOKitOutstandingObjects();
        recorder.attach(factory);
    }
    void TearDown() override
    {
        factory.deInit();
        EXPECT_EQ(iokit::IOKitOutstandingObjects(), m_idle) << "stopping released everything";
        EXPECT_EQ(recorder.offMainThread, 0) << "every report came on the main thread";
        platform::foundation::RunLoop::main().reset();
        Discovery::TearDown();
    }

    // Shared with the usbfs tests, so both back ends wait the same way.
    static bool runUntil(std::function<bool()> const& done) { return test::WatchRecorder::runUntil(done); }
    // A few turns of the loop, for tests that show that nothing is reported.
    static void runAWhile()
    {
        // Five turns, each up to 100 ms, let any report already posted run.
        for (int i = 0; i < 5; ++i)
            platform::foundation::RunLoop::main().runMode(platform::foundation::kCFRunLoopDefaultMode,
                                                          platform::darwin::now() + 100ms, false);
    }

    USBDeviceFactory factory;
    test::WatchRecorder recorder;

private:
    std::size_t m_idle = 0;
};

TEST_F(Watching, ArrivalAndDepartureAreReportedFromTheRunLoop)
{
    auto present = plugged({m_vendor, m_product, 1}, u"present");
    ASSERT_TRUE(factory.initWithDeviceFilter(USBDeviceDB::VireoPilotaQ7DFU, true));
    ASSERT_EQ(recorder.added.size(), 1u) << "the device present, during the start";

    auto arriving = plugged({m_vendor, m_product, 1}, u"arriving");
    // Later notifications reach the factory only through the port's source in the run loop, so
    // nothing is reported until the loop runs.
    EXPECT_EQ(recorder.added.size(), 1u) << "nothing before the run loop runs";
    ASSERT_TRUE(runUntil([&] { return recorder.added.size() == 2; })) << "the arrival was not reported";
    unsigned const service = recorder.added[1];
    USBDeviceInfo info;
    ASSERT_TRUE(USBDeviceFactory::getDeviceInfoForOSHandleWithFilter({service}, USBDeviceDB::VireoPilotaQ7DFU, info, true));
    EXPECT_EQ(info.m_serialNumber, "arriving");

    arriving->unplug();
    ASSERT_TRUE(runUntil([&] { return recorder.removed.size() == 1; })) << "the departure was not reported";
    // The departure is reported with the same service handle as the arrival.
    EXPECT_EQ(recorder.removed[0], service);
    present->unplug();
    ASSERT_TRUE(runUntil([&] { return recorder.removed.size() == 2; }));
    EXPECT_EQ(recorder.removed[1], recorder.added[0]);
    EXPECT_EQ(recorder.added.size(), 2u);
}

TEST_F(Watching, DevicesTheFilterRejectsAreReportedNeitherWay)
{
    // Both ids through the dictionary, one id by hand, and the HID entry of a device.
    struct Case {
        char const* name;
        USBDeviceFilter filter;
        sim::Identity other;
    } const cases[] = {
        {"both ids", USBDeviceDB::VireoPilotaQ7DFU, {m_vendor, 0x4440, 1}},
        {"vendor id by hand", USBDeviceFilter(eUSBDeviceTypeVendor, "", "IOUSBDevice", m_vendor, 0), {0x0001, m_product, 1}},
        {"HID", USBDeviceFilter(eUSBDeviceTypeHID, "", "IOHIDDevice", m_vendor, 0), {m_vendor, m_product, 1}},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        // Each start stops the previous case's match.
        ASSERT_TRUE(factory.initWithDeviceFilter(c.filter, true));
        // In the HID case the device has the same ids but no HID properties, so no IOHIDDevice
        // service appears for it.
        auto other = plugged(c.other); // no HID entry at all
        runAWhile();
        other->unplug();
        runAWhile();
        EXPECT_TRUE(recorder.added.empty());
        EXPECT_TRUE(recorder.removed.empty());
    }
}

TEST_F(Watching, ADelayedPlugIsReportedWhenTheClockReachesIt)
{
    ASSERT_TRUE(factory.initWithDeviceFilter(USBDeviceDB::VireoPilotaQ7DFU, true));
    auto device = sim::makeStandardDevice({m_vendor, m_product, 1}, {u"Zavel", u"Vireo", u"late"});
    auto const start = platform::darwin::now();
    // plugAfter delays the plug by 2500 ms on the simulated clock.
    sim::Bus::instance().plugAfter(device, 2500ms);
    ASSERT_TRUE(runUntil([&] { return !recorder.added.empty(); })) << "the delayed device was not reported";
    EXPECT_GE(platform::darwin::now() - start, 2500ms);
    // Under 200 ms late shows the loop woke for the plug rather than on a later timeout.
    EXPECT_LT(platform::darwin::now() - start, 2500ms + 200ms) << "reported when it came, not at some later turn";
}

TEST_F(Watching, APlugOnAnotherThreadIsReportedOnTheMainThread)
{
    ASSERT_TRUE(factory.initWithDeviceFilter(USBDeviceDB::VireoPilotaQ7DFU, true));
    std::shared_ptr<sim::Device> device;
    // The plug happens on another thread; TearDown's offMainThread check proves the report still
    // came on the main thread.
    std::thread other([&] { device = plugged({m_vendor, m_product, 1}); });
    ASSERT_TRUE(runUntil([&] { return !recorder.added.empty(); }));
    other.join();
    EXPECT_EQ(recorder.added.size(), 1u);
}

TEST_F(Watching, NothingIsReportedAfterTheStop)
{
    ASSERT_TRUE(factory.initWithDeviceFilter(USBDeviceDB::VireoPilotaQ7DFU, true));
    auto before = plugged({m_vendor, m_product, 1}); // its report is due when the loop next runs
    // The stop removes the port's source and destroys the port, so the pending notification is
    // never delivered.
    factory.deInit();
    EXPECT_FALSE(factory.isInitialised());
    auto after = plugged({m_vendor, m_product, 2});
    runAWhile();
    EXPECT_TRUE(recorder.added.empty());

    // A factory destroyed while watching ends the same way.
    {
        USBDeviceFactory shortLived;
        // The recorder now records shortLived's reports.
        recorder.attach(shortLived);
        ASSERT_TRUE(shortLived.initWithDeviceFilter(USBDeviceDB::VireoPilotaQ7DFU, true));
        // shortLived's own start lists before and after, the only reports so far.
        ASSERT_EQ(recorder.added.size(), 2u);
        // Unplugged while shortLived watches; its destructor stops the match at the end of the
        // block, so the departure is never reported.
        before->unplug();
    }
    runAWhile();
    EXPECT_TRUE(recorder.removed.empty());
}

TEST_F(Watching, ARestartWatchesOnlyTheNewFilter)
{
    ASSERT_TRUE(factory.initWithDeviceFilter(USBDeviceDB::ZVUSBDevices, true));
    // The restart stops the first match, whose broader filter would also report other.
    ASSERT_TRUE(factory.initWithDeviceFilter(USBDeviceDB::VireoPilotaQ7DFU, true));
    auto other = plugged({m_vendor, 0x4440, 1});
    auto target = plugged({m_vendor, m_product, 1});
    ASSERT_TRUE(runUntil([&] { return !recorder.added.empty(); }));
    runAWhile();
    EXPECT_EQ(recorder.added.size(), 1u) << "only the device of the second filter";
}

TEST_F(Watching, ACallbackMayReplaceTheCallbacksOfItsFactory)
{
    // The first callback goes on with its own captures after replacing itself; under ASan a
    // replaced callback freed while it runs shows as a use of freed memory.
    std::vector<std::string> calls;
    // Long enough to need heap storage, so reading the captured copy after the callback has been
    // replaced would show freed memory.
    std::string const name = "the first callback, with a name too long to live inside the string";
    auto early = plugged({m_vendor, m_product, 1}, u"early");
    factory.setCallbacks(
        [&, name](USBDeviceOSHandle const&, USBDeviceFilter const&) {
            // report called a copy of the callback, so the lambda and its captured name stay alive
            // after this replacement.
            factory.setCallbacks([&](USBDeviceOSHandle const&, USBDeviceFilter const&) { calls.push_back("second"); }, {});
            calls.push_back(name);
        },
        {});
    ASSERT_TRUE(factory.initWithDeviceFilter(USBDeviceDB::VireoPilotaQ7DFU, true));
    auto late = plugged({m_vendor, m_product, 1}, u"late");
    EXPECT_TRUE(runUntil([&] { return calls.size() == 2; }));
    // The first callback reports early during the start; the second reports late from the run
    // loop.
    EXPECT_EQ(calls, (std::vector<std::string>{name, "second"}));
}

TEST_F(Watching, AHidServiceThatTerminatesLeavesTheCache)
{
    auto device = plugged({m_vendor, m_product, 1});
    device->setHidProperties(hidProperties(m_vendor, m_product, "first"));
    USBDeviceFilter const hid(eUSBDeviceTypeHID, "", "IOHIDDevice", m_vendor, m_product);
    ASSERT_TRUE(factory.initWithDeviceFilter(hid, true));
    ASSERT_EQ(recorder.added.size(), 1u);
    unsigned const service = recorder.added[0];
    device->setHidProperties(hidProperties(m_vendor, m_product, "second"));
    USBDeviceInfo info;
    // Returns the cached first serial, not the registry's new one.
    ASSERT_TRUE(HIDDevice::OSImpl::getHIDDeviceInfo(service, info, true));
    EXPECT_EQ(info.m_serialNumber, "first") << "read from the cache";

    // The termination notification calls HIDDevice::OSImpl::forget, so the cached identity is
    // dropped.
    device->unplug();
    ASSERT_TRUE(runUntil([&] { return recorder.removed.size() == 1; }));
    EXPECT_FALSE(HIDDevice::OSImpl::getHIDDeviceInfo(service, info, true))
        << "no cached identity of a service that has gone: the registry is asked, and it no longer has it";
}

} // namespace
