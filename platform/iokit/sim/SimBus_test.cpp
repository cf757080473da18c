/*
 * Drives the simulated bus through the IOKit-style calls a client makes: matching services by
 * class and ids, opening device interfaces, sending control requests, calling user clients and
 * reading registry properties. Each SimBus test starts from SimBusTest on an empty bus under a
 * virtual clock, with leak checks at its end. Devices mostly come from makeStandardDevice.
 * Injected faults, delayed replugs and a behaviour subclass shape their answers, and the clock is
 * moved explicitly to bring delayed plugs due.
 */
#include "platform/foundation/collections/CFNumber.h"
#include "platform/iokit/IOKitLib.h"
#include "platform/iokit/USBDeviceInterface.h"
#include "platform/iokit/sim/LegacyDriver.h"
#include "platform/iokit/sim/SimBusTesting.h"
#include "platform/iokit/sim/StandardDevice.h"

#include <gmock/gmock.h>

#include <boost/thread/thread.hpp>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <set>
#include <string>

using namespace platform::iokit;
using namespace std::chrono_literals;

namespace {

// Helpers that go only through the public IOKit entry points, so each test exercises the path a
// real client takes.
class SimBus : public sim::SimBusTest {
protected:
    // A one-shot match: the services of a class (and ids) attached now, each released after.
    std::vector<io_service_t> scan(char const* className, std::int32_t vendor = 0, std::int32_t product = 0)
    {
        // Every port, iterator and service obtained here is released before returning, so a scan
        // leaves the fixture's count of outstanding objects unchanged.
        mach_port_t master = 0;
        EXPECT_EQ(IOMasterPort(MACH_PORT_NULL, &master), kIOReturnSuccess);
        IONotificationPortRef port = IONotificationPortCreate(master);
        CFMutableDictionaryRef matching = IOServiceMatching(className);
        auto setNumber = [&](char const* name, std::int32_t value) {
            auto key = platform::foundation::CFStringCreateWithCString(nullptr, name, platform::foundation::kCFStringEncodingUTF8);
            auto number = platform::foundation::CFNumberCreate(nullptr, platform::foundation::kCFNumberSInt32Type, &value);
            platform::foundation::CFDictionarySetValue(matching, key, number);
            platform::foundation::CFRelease(key);
            platform::foundation::CFRelease(number);
        };
        // A zero id is left out of the dictionary and so matches any vendor or product.
        if (vendor)
            setNumber("idVendor", vendor);
        if (product)
            setNumber("idProduct", product);
        io_iterator_t iterator = 0;
        // No callback is given, so only services attached at this moment come out of the
        // first-match iterator.
        EXPECT_EQ(IOServiceAddMatchingNotification(port, kIOFirstMatchNotification, matching, nullptr, nullptr, &iterator),
                  kIOReturnSuccess);
        std::vector<io_service_t> services;
        while (io_service_t service = IOIteratorNext(iterator)) {
            services.push_back(service);
            IOObjectRelease(service);
        }
        IOObjectRelease(iterator);
        IONotificationPortDestroy(port);
        mach_port_deallocate(mach_task_self(), master);
        return services;
    }

    // Returns null when no plug-in can be made, as for a service whose attachment is gone.
    std::unique_ptr<IOUSBDeviceStruct942> open(io_service_t service)
    {
        std::unique_ptr<IOCFPlugInInterface> plugin;
        if (IOCreatePlugInInterfaceForService(service, CFUUID::kIOUSBDeviceUserClientTypeID,
                                              CFUUID::kIOCFPlugInInterfaceID, &plugin, nullptr)
            != kIOReturnSuccess)
            return nullptr;
        std::unique_ptr<IOUSBDeviceStruct942> device;
        plugin->QueryInterface(CFUUID::kIOUSBDeviceInterfaceID942, &device);
        return device;
    }

    static IOReturn getDescriptor(IOUSBDeviceStruct942& device, std::uint16_t value, std::vector<std::uint8_t>& buffer,
                                  std::uint32_t& done)
    {
        // A standard GET_DESCRIPTOR (bmRequestType 0x80, bRequest 6) with the type in value's high
        // byte and the index in its low byte: 0x0100 is the device descriptor, 0x0303 string 3.
        // wLenDone starts at 0, so that is what a failed request reports.
        IOUSBDevRequest request{0x80, 6, value, 0, static_cast<std::uint16_t>(buffer.size()), buffer.data(), 0};
        IOReturn const status = device.DeviceRequest(&request);
        done = request.wLenDone;
        return status;
    }
};

sim::Identity const kIdentity{0x1234, 0x5670, 0x0307};

// The variable as the process got it at its start (the kernel's copy does not follow setenv).
std::optional<std::string> startingEnvironment(std::string const& name)
{
    // The procfs copy of the start-up environment, NUL-separated entries.
    std::ifstream in("/proc/self/environ", std::ios::binary);
    std::string entry;
    while (std::getline(in, entry, '\0'))
        if (entry.starts_with(name + "="))
            return entry.substr(name.size() + 1);
    return std::nullopt;
}

TEST(SimBusChoice, TheTestHeaderChoosesTheBusWithoutTouchingTheEnvironment)
{
    EXPECT_STREQ(currentBusName(), "sim");
    // Once the header's initialiser has chosen the simulated bus, any later choice is refused.
    EXPECT_FALSE(chooseBus("usbfs")) << "the bus is chosen once";
    EXPECT_FALSE(chooseBus("no-such-bus"));
    char const* const now = std::getenv(kBusVariable);
    // Equal values show the choice was made without setenv.
    EXPECT_EQ(now ? std::optional<std::string>(now) : std::nullopt, startingEnvironment(kBusVariable))
        << "programs the tests start see the environment the tests got";
}

TEST_F(SimBus, MatchesByClassAndIds)
{
    auto a = sim::makeStandardDevice(kIdentity);
    auto b = sim::makeStandardDevice({0x1234, 0x9990, 1});
    auto c = sim::makeStandardDevice({0x4321, 0x5670, 1});
    for (auto* d : {&a, &b, &c})
        (*d)->plug();
    // a and b share vendor 0x1234 and a and c share product 0x5670, so vendor alone matches two
    // and vendor plus product one; no HID properties were set, so no IOHIDDevice service exists.
    EXPECT_EQ(scan("IOUSBDevice").size(), 3u);
    EXPECT_EQ(scan("IOUSBDevice", 0x1234).size(), 2u);
    EXPECT_EQ(scan("IOUSBDevice", 0x1234, 0x5670).size(), 1u);
    EXPECT_TRUE(scan("IOHIDDevice").empty());
    // An empty class name yields no matching dictionary at all.
    EXPECT_EQ(IOServiceMatching(""), nullptr);
}

TEST_F(SimBus, ServiceIdsAreNeverReused)
{
    auto device = sim::makeStandardDevice(kIdentity);
    std::set<io_service_t> seen;
    for (int i = 0; i < 5; ++i) {
        device->plug();
        auto services = scan("IOUSBDevice");
        ASSERT_EQ(services.size(), 1u);
        EXPECT_EQ(scan("IOUSBDevice"), services) << "a device that stays keeps its service";
        // Insertion fails if any of the five attachments repeats an earlier service id.
        EXPECT_TRUE(seen.insert(services[0]).second);
        device->unplug();
        EXPECT_TRUE(scan("IOUSBDevice").empty());
    }
}

TEST_F(SimBus, ReplugAfterADelayOnTheClock)
{
    auto device = sim::makeStandardDevice(kIdentity);
    device->plug();
    auto const before = scan("IOUSBDevice");
    device->replugAfter(2s);
    EXPECT_TRUE(scan("IOUSBDevice").empty());
    // One millisecond short of the 2 s delay; the device reappears only once the clock reaches the
    // due time exactly.
    m_clock.advance(1999ms);
    EXPECT_TRUE(scan("IOUSBDevice").empty());
    m_clock.advance(1ms);
    auto const after = scan("IOUSBDevice");
    ASSERT_EQ(after.size(), 1u);
    EXPECT_NE(after, before);
}

TEST_F(SimBus, ReadsDescriptorsAndLogsRequests)
{
    auto device = sim::makeStandardDevice(kIdentity, {u"Zavel", u"Vireo", u"SN1"});
    device->plug();
    auto services = scan("IOUSBDevice");
    ASSERT_EQ(services.size(), 1u);
    auto usb = open(services[0]);
    ASSERT_TRUE(usb);
    std::uint16_t vendor = 0, product = 0, release = 0;
    usb->GetDeviceVendor(&vendor);
    usb->GetDeviceProduct(&product);
    usb->GetDeviceReleaseNumber(&release);
    EXPECT_EQ(vendor, 0x1234);
    EXPECT_EQ(product, 0x5670);
    EXPECT_EQ(release, 0x0307);

    std::vector<std::uint8_t> buffer(256);
    std::uint32_t done = 0;
    ASSERT_EQ(getDescriptor(*usb, 0x0100, buffer, done), kIOReturnSuccess);
    // The device descriptor is 18 bytes, with idVendor little-endian at offset 8.
    EXPECT_EQ(done, 18u);
    EXPECT_EQ(buffer[8] | buffer[9] << 8, 0x1234);
    ASSERT_EQ(getDescriptor(*usb, 0x0303, buffer, done), kIOReturnSuccess);
    // String 3 is the serial number: a 2-byte header plus three UTF-16 units of 2 bytes gives 8.
    EXPECT_EQ(done, 8u);
    // No string has index 9, and the standard device stalls it.
    EXPECT_EQ(getDescriptor(*usb, 0x0309, buffer, done), kIOUSBPipeStalled);

    auto log = device->requestLog();
    // The stalled request is logged too, with its status.
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[1].setup.wValue, 0x0303);
    EXPECT_EQ(log[1].data.size(), 8u);
    EXPECT_EQ(log[2].status, kIOUSBPipeStalled);
}

TEST_F(SimBus, InjectedFaults)
{
    auto device = sim::makeStandardDevice(kIdentity, {u"Zavel", u"Vireo", u"SN1"});
    device->plug();
    auto usb = open(scan("IOUSBDevice").at(0));
    ASSERT_TRUE(usb);
    // Matches descriptor type 3 (string) in wValue's high byte.
    auto isString = [](backend::ControlSetup const& s) { return (s.wValue >> 8) == 3; };
    // Traced in injection order. Request 1, the device descriptor, is no string: it takes one skip
    // each from the short and time-out faults and meets the status fault, which is spent. Request
    // 2, a string, takes the stall's only skip and the last skips of the other two, and passes.
    // Request 3 meets the stall. Request 4 meets the short transfer. Request 5 meets the time-out.
    // Request 6 finds no faults left.
    device->injectFault(sim::Fault::stall().when(isString).after(1));
    device->injectFault(sim::Fault::shortTransfer(5).after(2));
    device->injectFault(sim::Fault::timeout().after(2));
    device->injectFault(sim::Fault::failWith(kIOReturnNotResponding));

    std::vector<std::uint8_t> buffer(64);
    std::uint32_t done = 99;
    // The first request passes the skipping faults and meets the status fault.
    EXPECT_EQ(getDescriptor(*usb, 0x0100, buffer, done), kIOReturnNotResponding);
    EXPECT_EQ(done, 0u) << "a failed request leaves wLenDone as it was";
    EXPECT_EQ(getDescriptor(*usb, 0x0301, buffer, done), kIOReturnSuccess); // first string: skipped
    EXPECT_EQ(getDescriptor(*usb, 0x0302, buffer, done), kIOUSBPipeStalled);
    EXPECT_EQ(getDescriptor(*usb, 0x0100, buffer, done), kIOReturnSuccess);
    EXPECT_EQ(done, 5u);
    auto const start = platform::darwin::now();
    EXPECT_EQ(getDescriptor(*usb, 0x0100, buffer, done), kIOUSBTransactionTimeout);
    // The time-out moved the virtual clock by exactly the control-transfer time-out.
    EXPECT_EQ(platform::darwin::now() - start, backend::kControlTransferTimeout);
    EXPECT_EQ(getDescriptor(*usb, 0x0100, buffer, done), kIOReturnSuccess);
    EXPECT_EQ(done, 18u);
}

TEST_F(SimBus, VanishingDeviceFailsAndComesBackAsANewService)
{
    auto device = sim::makeStandardDevice(kIdentity);
    device->plug();
    auto const before = scan("IOUSBDevice");
    auto usb = open(before.at(0));
    // The device vanishes on its next request and returns 500 ms later on the clock.
    device->injectFault(sim::Fault::vanish(500ms));
    std::vector<std::uint8_t> buffer(18);
    std::uint32_t done = 0;
    EXPECT_EQ(getDescriptor(*usb, 0x0100, buffer, done), kIOReturnNoDevice);
    EXPECT_FALSE(device->attached());
    EXPECT_TRUE(scan("IOUSBDevice").empty());
    std::unique_ptr<IOCFPlugInInterface> plugin;
    // The old service id can no longer be opened either.
    EXPECT_EQ(IOCreatePlugInInterfaceForService(before[0], CFUUID::kIOUSBDeviceUserClientTypeID,
                                                CFUUID::kIOCFPlugInInterfaceID, &plugin, nullptr),
              kIOReturnNoDevice);
    m_clock.advance(500ms);
    auto const after = scan("IOUSBDevice");
    ASSERT_EQ(after.size(), 1u);
    EXPECT_NE(after, before);
    // An interface bound to the first attachment keeps failing though the device is back.
    EXPECT_EQ(getDescriptor(*usb, 0x0100, buffer, done), kIOReturnNoDevice) << "the old attachment stays gone";
    EXPECT_EQ(getDescriptor(*open(after[0]), 0x0100, buffer, done), kIOReturnSuccess);
}

TEST_F(SimBus, AnswerIsCutToTheRequestedLength)
{
    auto device = sim::makeStandardDevice(kIdentity);
    // The answer read below is replaced by 300 bytes; the device clamps it to the 20 requested.
    static_cast<sim::StandardDevice&>(device->behaviour()).setDescriptorAnswer(1, 0, sim::Bytes(300, 0xAB));
    device->plug();
    auto usb = open(scan("IOUSBDevice").at(0));
    std::vector<std::uint8_t> buffer(20, 0);
    std::uint32_t done = 0;
    ASSERT_EQ(getDescriptor(*usb, 0x0100, buffer, done), kIOReturnSuccess);
    EXPECT_EQ(done, 20u);
}

TEST_F(SimBus, ConfigurationDescriptorIsKeptAsRead)
{
    // 9-byte configuration header, 9-byte interface and the 7-byte extra descriptor give 25; the
    // single interface call gives bNumInterfaces 1.
    auto configuration = sim::ConfigurationBuilder().interface(0, 0xFE, 1, 1).descriptor({7, 0x21, 0x0B, 0xFA, 0, 0, 0x10}).build();
    auto device = sim::makeStandardDevice(kIdentity, {}, {configuration});
    device->plug();
    auto usb = open(scan("IOUSBDevice").at(0));
    IOUSBConfigurationDescriptorPtr descriptor = nullptr;
    ASSERT_EQ(usb->GetConfigurationDescriptorPtr(0, &descriptor), kIOReturnSuccess);
    EXPECT_EQ(descriptor->wTotalLength, 25);
    EXPECT_EQ(descriptor->bNumInterfaces, 1);
    // Only one configuration exists, so index 1 stalls.
    EXPECT_EQ(usb->GetConfigurationDescriptorPtr(1, &descriptor), kIOUSBPipeStalled);

    // A device that claims more than it sends: the kept copy says what arrived.
    auto liar = sim::makeStandardDevice(kIdentity);
    auto bytes = configuration;
    // Byte 2 is the low byte of wTotalLength: it claims 200 while 25 bytes arrive.
    bytes[2] = 200;
    static_cast<sim::StandardDevice&>(liar->behaviour()).setDescriptorAnswer(2, 0, bytes);
    liar->plug();
    auto services = scan("IOUSBDevice", 0x1234);
    ASSERT_EQ(services.size(), 2u);
    // The second listed service is taken as the liar's.
    auto other = open(services[1]);
    ASSERT_EQ(other->GetConfigurationDescriptorPtr(0, &descriptor), kIOReturnSuccess);
    EXPECT_EQ(descriptor->wTotalLength, 25);
}

TEST_F(SimBus, HidAndLegacyServices)
{
    auto device = sim::makeStandardDevice(kIdentity);
    device->setHidProperties(backend::Properties{{"VendorID", 0x1234}, {"Product", std::string("Vireo")}});
    std::vector<std::uint8_t> record(110, 0);
    record[104] = 7;
    // versionZeroAnswers of 1: the first call gets bytes 104 and 105 zeroed, the second the record
    // as set.
    auto driver = std::make_shared<sim::LegacyDriver>(record, 1);
    device->setLegacyDriver(driver);
    device->plug();
    EXPECT_EQ(scan("IOHIDDevice").size(), 1u);
    auto legacy = scan("de_quorv_driver_ZVUSBAudioDevice");
    ASSERT_EQ(legacy.size(), 1u);

    io_connect_t connection = 0;
    ASSERT_EQ(IOServiceOpen(legacy[0], mach_task_self(), 0, &connection), kIOReturnSuccess);
    std::uint8_t out[110];
    std::size_t size = sizeof out;
    // Selector 3 is the driver's GetDeviceInfo.
    ASSERT_EQ(IOConnectCallMethod(connection, 3, nullptr, 0, nullptr, 0, nullptr, nullptr, out, &size), kIOReturnSuccess);
    EXPECT_EQ(out[104], 0) << "the first answer has no information yet";
    ASSERT_EQ(IOConnectCallMethod(connection, 3, nullptr, 0, nullptr, 0, nullptr, nullptr, out, &size), kIOReturnSuccess);
    EXPECT_EQ(out[104], 7);
    EXPECT_EQ(driver->calls(), 2);
    EXPECT_EQ(IOServiceClose(connection), kIOReturnSuccess);
    // A plain USB device service has no user client to open.
    EXPECT_EQ(IOServiceOpen(scan("IOUSBDevice").at(0), mach_task_self(), 0, &connection), kIOReturnUnsupported);
}

TEST_F(SimBus, TransfersFromManyThreads)
{
    auto device = sim::makeStandardDevice(kIdentity, {u"Zavel", u"Vireo", u"SN1"});
    device->plug();
    auto usb = open(scan("IOUSBDevice").at(0));
    std::atomic<int> failures{0};
    boost::thread_group threads;
    // Four threads of 200 requests each for string 2, a five-unit product string: 2 + 5 × 2 = 12
    // bytes.
    for (int t = 0; t < 4; ++t) {
        threads.create_thread([&] {
            std::vector<std::uint8_t> buffer(64);
            for (int i = 0; i < 200; ++i) {
                std::uint32_t done = 0;
                if (getDescriptor(*usb, 0x0302, buffer, done) != kIOReturnSuccess || done != 12)
                    ++failures;
            }
        });
    }
    // Listing and plugging meanwhile must not disturb them.
    auto other = sim::makeStandardDevice({1, 2, 3});
    for (int i = 0; i < 50; ++i) {
        other->plug();
        scan("IOUSBDevice");
        other->unplug();
    }
    threads.join_all();
    EXPECT_EQ(failures.load(), 0);
    // Every request is logged exactly once; the other device's plugging adds nothing to this
    // device's log.
    EXPECT_EQ(device->requestLog().size(), 800u);
}

// A device of a kind of its own: a vendor request makes it leave the bus and come back later
// under another product id, as a device that switches into an update mode does.
class SwitchingDevice : public sim::StandardDevice {
public:
    using StandardDevice::StandardDevice;

protected:
    // Only a class request to an interface with bRequest 0xF2 is taken; anything else stalls.
    sim::Reply onOtherRequest(sim::Device& device, sim::ControlSetup const& setup, std::span<std::uint8_t>) override
    {
        if (setup.bmRequestType != 0x21 || setup.bRequest != 0xF2)
            return sim::Reply::stall();
        auto identity = device.identity();
        // Keeps the upper twelve bits and sets the low nibble to 2: 0x5670 becomes 0x5672.
        identity.productId = static_cast<std::uint16_t>((identity.productId & 0xFFF0) | 2);
        device.setIdentity(identity);
        // The device leaves now, but this request still returns its reply, so the host sees
        // success.
        device.replugAfter(2500ms);
        return sim::Reply::ok();
    }
};

TEST_F(SimBus, BehaviourReenumeratesUnderAnotherId)
{
    // Built directly with the subclass as behaviour, rather than through makeStandardDevice.
    auto device = sim::Device::create(kIdentity, std::make_unique<SwitchingDevice>(sim::StandardDevice::Strings{u"Z", u"V", u"SN"}));
    device->plug();
    auto usb = open(scan("IOUSBDevice", 0x1234, 0x5670).at(0));
    IOUSBDevRequest request{0x21, 0xF2, 0, 0, 0, nullptr, 0};
    EXPECT_EQ(usb->DeviceRequest(&request), kIOReturnSuccess) << "the answer comes before the device leaves";
    EXPECT_TRUE(scan("IOUSBDevice").empty());
    // Sleeping on the virtual clock moves it by the full replug delay.
    platform::darwin::sleepFor(2500ms);
    EXPECT_EQ(scan("IOUSBDevice", 0x1234, 0x5672).size(), 1u);
    EXPECT_TRUE(scan("IOUSBDevice", 0x1234, 0x5670).empty());
    // The handle of the left attachment gets kIOReturnNoDevice.
    EXPECT_EQ(usb->DeviceRequest(&request), kIOReturnNoDevice);
}

TEST_F(SimBus, RegistryPropertiesAsCoreFoundationObjects)
{
    namespace cf = platform::foundation;
    auto device = sim::makeStandardDevice(kIdentity);
    device->setHidProperties(backend::Properties{{"VendorID", 0x1234}, {"Product", std::string("Vireo")}});
    device->plug();
    auto hid = scan("IOHIDDevice");
    ASSERT_EQ(hid.size(), 1u);
    CFMutableDictionaryRef properties = nullptr;
    ASSERT_EQ(IORegistryEntryCreateCFProperties(hid[0], &properties, nullptr, 0), kIOReturnSuccess);
    // Exactly the two properties given, and nothing else.
    EXPECT_EQ(cf::CFDictionaryGetCount(properties), 2);
    auto key = cf::CFStringCreateWithCString(nullptr, "VendorID", cf::kCFStringEncodingUTF8);
    auto number = static_cast<cf::CFNumberRef>(cf::CFDictionaryGetValue(properties, key));
    std::int32_t vendor = 0;
    ASSERT_TRUE(cf::CFNumberGetValue(number, cf::kCFNumberSInt32Type, &vendor));
    EXPECT_EQ(vendor, 0x1234);
    cf::CFRelease(key);
    cf::CFRelease(properties);
    device->unplug();
    scan("IOHIDDevice");
    // The removed service's properties are no longer readable.
    EXPECT_EQ(IORegistryEntryCreateCFProperties(hid[0], &properties, nullptr, 0), kIOReturnNoDevice);
}

} // namespace
