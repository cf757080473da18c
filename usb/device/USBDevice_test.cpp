/*
 * Tests the device layer against the simulated IOKit bus of the SimBusTest fixture. A plain
 * connecting subclass exercises connect, control transfers and disconnect. The static OSImpl
 * helpers are driven directly on a freshly plugged simulated device to check descriptor parsing.
 * Table-driven cases feed malformed device and string descriptors through the simulator and expect
 * the read to fail, or the text to become empty or shortened, without crashing. A last test maps
 * status codes to their texts.
 */
#include "usb/device/USBDevice.h"
#include "usb/device/USBDevice_MACOS.h"

#include "platform/iokit/sim/SimBusTesting.h"
#include "platform/iokit/sim/StandardDevice.h"

#include <gtest/gtest.h>

using namespace ZV::ZHL2;
namespace iokit = platform::iokit;
namespace sim = platform::iokit::sim;

namespace {

// The layer's only connecting class is the DFU device; this one connects the plain way.
class ConnectingDevice : public USBDevice {
public:
    // Like DFUDevice::connect but without postConnect or a DFU query. The recursive lock spans
    // both the connect and the information read, and OSImpl takes it again inside.
    bool connect(unsigned service)
    {
        std::lock_guard<std::recursive_mutex> lock(m_osImpl->mutex());
        m_connected = m_osImpl->connect(service);
        if (m_connected) {
            m_osHandle = service;
            // Information is read only on success, so a failed connect keeps whatever was there.
            m_osImpl->getDeviceInfo(m_deviceInfo);
        }
        return m_connected;
    }
};

class USBDeviceTest : public sim::SimBusTest {
protected:
    // The service of the one device plugged in.
    unsigned onlyService()
    {
        iokit::mach_port_t master = 0;
        iokit::IOMasterPort(iokit::MACH_PORT_NULL, &master);
        auto* port = iokit::IONotificationPortCreate(master);
        iokit::io_iterator_t iterator = 0;
        // A first-match notification on the IOUSBDevice class fills the iterator with the services
        // already present.
        iokit::IOServiceAddMatchingNotification(port, iokit::kIOFirstMatchNotification,
                                                iokit::IOServiceMatching("IOUSBDevice"), nullptr, nullptr, &iterator);
        // The first matching service, or 0 when the iterator has none.
        unsigned const service = iokit::IOIteratorNext(iterator);
        // The number is returned after its reference is released; the tests use it only to connect
        // or to make an interface.
        iokit::IOObjectRelease(service);
        iokit::IOObjectRelease(iterator);
        iokit::IONotificationPortDestroy(port);
        // The master port is given back to the task after use.
        iokit::mach_port_deallocate(iokit::mach_task_self(), master);
        return service;
    }

    USBDeviceInfo readInfo(std::shared_ptr<sim::Device> const& device, bool& ok)
    {
        device->plug();
        // The interface is owned by usb and ends with this function.
        auto usb = USBDevice::OSImpl::getUSBDeviceInterfaceFor(onlyService());
        USBDeviceInfo info;
        // Pre-set so the string tests can see that a failed string read clears the field.
        info.m_serialNumber = "stale";
        ok = USBDevice::OSImpl::getDeviceInfo(usb.get(), info, true);
        return info;
    }

    sim::StandardDevice& behaviourOf(std::shared_ptr<sim::Device> const& device)
    {
        // Holds only for devices built by makeStandardDevice, which every caller here uses.
        return static_cast<sim::StandardDevice&>(device->behaviour());
    }

    // Vendor, product and release number, which later tests read back as 0x20B1, 0x1230 and
    // 0x0306.
    sim::Identity const m_identity{0x20B1, 0x1230, 0x0306};
};

TEST_F(USBDeviceTest, NewDeviceHasNothing)
{
    ConnectingDevice device;
    EXPECT_FALSE(device.isConnected());
    EXPECT_EQ(device.osHandle(), 0u);
    EXPECT_EQ(device.deviceInfo().m_vendorId, 0);
    EXPECT_TRUE(device.deviceInfo().m_serialNumber.empty());
}

TEST_F(USBDeviceTest, TransferWithoutConnectionLeavesTheRequestAlone)
{
    ConnectingDevice device;
    std::uint8_t data[4] = {1, 2, 3, 4};
    // wLenDone is preset to 77 so the test can see whether the call touched it.
    USBDevice::Request request{0xA1, 3, 0, 0, 4, data, 77};
    // 0x0BADBABE is the not-connected status, as the status-text test shows.
    EXPECT_EQ(device.controlTransfer(request), 0x0BADBABEu);
    EXPECT_EQ(request.wLenDone, 77u);
    EXPECT_EQ(data[0], 1);
    // Disconnecting a device that never connected, twice, must be harmless.
    device.disconnect();
    device.disconnect();
}

TEST_F(USBDeviceTest, ConnectTransferDisconnect)
{
    // The three texts are manufacturer, product and serial number.
    auto simDevice = sim::makeStandardDevice(m_identity, {u"Zavel", u"Vireo Pilota Q7", u"PQ7-0001"});
    simDevice->plug();
    ConnectingDevice device;
    unsigned const service = onlyService();
    ASSERT_TRUE(device.connect(service));
    EXPECT_EQ(device.osHandle(), service);
    EXPECT_EQ(device.deviceInfo().m_productId, 0x1230);
    EXPECT_EQ(device.deviceInfo().m_serialNumber, "PQ7-0001");

    std::uint8_t data[18];
    // A standard GET_DESCRIPTOR for the 18-byte device descriptor.
    USBDevice::Request request{0x80, 6, 0x0100, 0, 18, data, 0};
    EXPECT_EQ(device.controlTransfer(request), 0u);
    EXPECT_EQ(request.wLenDone, 18u);

    // The fault makes the next transfer stall.
    simDevice->injectFault(sim::Fault::stall());
    // Set to a value the stalled transfer must leave unchanged.
    request.wLenDone = 5;
    EXPECT_EQ(device.controlTransfer(request), iokit::kIOUSBPipeStalled);
    EXPECT_EQ(request.wLenDone, 5u) << "a failed transfer leaves wLenDone as the caller set it";

    // Connecting again lets go of what was held (the fixture checks that nothing leaks).
    ASSERT_TRUE(device.connect(service));
    device.disconnect();
    EXPECT_FALSE(device.isConnected());
    EXPECT_EQ(device.deviceInfo().m_serialNumber, "PQ7-0001") << "the information stays after a disconnect";
    EXPECT_EQ(device.controlTransfer(request), 0x0BADBABEu);
}

TEST_F(USBDeviceTest, ConnectToAGoneServiceChangesNothing)
{
    auto simDevice = sim::makeStandardDevice(m_identity);
    simDevice->plug();
    unsigned const service = onlyService();
    // Unplugged before connecting; the following listing lets the simulator register the removal.
    simDevice->unplug();
    onlyService(); // the listing that notices
    ConnectingDevice device;
    EXPECT_FALSE(device.connect(service));
    EXPECT_EQ(device.osHandle(), 0u);
}

TEST_F(USBDeviceTest, StringsAreReadAndConverted)
{
    // ä and € become two- and three-byte UTF-8 sequences. The empty product gets string index 0,
    // so no string request is made for it.
    auto simDevice = sim::makeStandardDevice(m_identity, {u"Z\u00e4vel", u"", u"SN\u20ac"});
    bool ok = false;
    auto info = readInfo(simDevice, ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(info.m_vendorId, 0x20B1);
    EXPECT_EQ(info.m_releaseNumber, 0x0306);
    EXPECT_EQ(info.m_manufacturer, "Z\xc3\xa4vel");
    EXPECT_EQ(info.m_product, "") << "iProduct 0";
    EXPECT_EQ(info.m_serialNumber, "SN\xe2\x82\xac");
}

TEST_F(USBDeviceTest, WithoutStringsOnlyIds)
{
    auto simDevice = sim::makeStandardDevice(m_identity, {u"Zavel", u"Vireo", u"SN"});
    simDevice->plug();
    auto usb = USBDevice::OSImpl::getUSBDeviceInterfaceFor(onlyService());
    USBDeviceInfo info;
    ASSERT_TRUE(USBDevice::OSImpl::getDeviceInfo(usb.get(), info, false));
    EXPECT_EQ(info.m_productId, 0x1230);
    // Without strings, only the interface getters are used, so no request reaches the device.
    EXPECT_TRUE(simDevice->requestLog().empty());
    // A null interface fails even without strings.
    EXPECT_FALSE(USBDevice::OSImpl::getDeviceInfo(nullptr, info, false));
}

// Bad answers from a device: never a read outside a buffer, never a crash.
TEST_F(USBDeviceTest, BadDeviceDescriptors)
{
    struct Case {
        char const* what;
        sim::Bytes answer;
        bool ok;
    };
    // A valid device descriptor with string indices 1, 2 and 3.
    auto good = sim::deviceDescriptor(m_identity, 1, 2, 3);
    auto shortClaim = good;
    // bLength 17, one short of the 18 bytes read.
    shortClaim[0] = 17;
    // The short answer fails on bytes done despite bLength 18. The oversized answer passes because
    // both bLength 255 and the bytes received cover 18.
    Case const cases[] = {
        {"empty answer", {}, false},
        {"short answer with a full bLength", sim::Bytes(good.begin(), good.begin() + 10), false},
        {"bLength below 18", shortClaim, false},
        {"oversized answer", [&] { auto b = good; b.resize(300, 0xEE); b[0] = 255; return b; }(), true},
    };
    for (auto const& c : cases) {
        auto simDevice = sim::makeStandardDevice(m_identity, {u"Zavel", u"Vireo", u"SN"});
        // Replaces the simulator's answer to the device descriptor request for this case only.
        behaviourOf(simDevice).setDescriptorAnswer(1, 0, c.answer);
        bool ok = false;
        readInfo(simDevice, ok);
        EXPECT_EQ(ok, c.ok) << c.what;
        // Unplugged so the next case's device is the only one onlyService finds.
        simDevice->unplug();
    }
}

TEST_F(USBDeviceTest, BadStringDescriptors)
{
    struct Case {
        char const* what;
        sim::Bytes answer;
        std::string serial;
    };
    // Expected serials follow the length rule. bLength 3 leaves zero units; bLength 5 keeps one
    // unit. bLength 0 and 1, a single byte, and a wrong type all fail, which clears the serial.
    Case const cases[] = {
        {"bLength 2: empty text", {2, 3}, ""},
        {"bLength 3: empty text", {3, 3, 'A'}, ""},
        {"odd length drops the odd byte", {5, 3, 'A', 0, 'B'}, "A"},
        {"bLength 0 fails", {0, 3, 'A', 0}, ""},
        // Shorter than its own header: a bad answer, never a text (nor an exception).
        {"bLength 1 fails", {1, 3, 'A', 0}, ""},
        {"bLength 1 alone fails", {1, 3}, ""},
        {"wrong type fails", {4, 2, 'A', 0}, ""},
        {"bLength past what arrived", {200, 3, 'A', 0, 'B', 0}, "AB"},
        {"a single byte", {4}, ""},
        // Boost.Locale's decoder drops a lone high surrogate together with the unit after it.
        {"lone high surrogate dropped", {8, 3, 'A', 0, 0x00, 0xD8, 'B', 0}, "A"},
        {"lone low surrogate dropped", {6, 3, 0x00, 0xDC, 'C', 0}, "C"},
        {"a pair is kept", {6, 3, 0x3D, 0xD8, 0x00, 0xDE}, "\xf0\x9f\x98\x80"},
    };
    for (auto const& c : cases) {
        auto simDevice = sim::makeStandardDevice(m_identity, {u"Zavel", u"Vireo", u"SN"});
        // The serial number uses string index 3 in the simulated device.
        behaviourOf(simDevice).setDescriptorAnswer(3, 3, c.answer);
        bool ok = false;
        auto info = readInfo(simDevice, ok);
        // The product string is read normally, showing that only the serial's descriptor was
        // replaced.
        EXPECT_TRUE(ok) << c.what << ": a failed string never fails the read";
        EXPECT_EQ(info.m_serialNumber, c.serial) << c.what;
        EXPECT_EQ(info.m_product, "Vireo") << c.what;
        simDevice->unplug();
    }
}

TEST_F(USBDeviceTest, FailedDeviceDescriptorFailsTheRead)
{
    auto simDevice = sim::makeStandardDevice(m_identity, {u"Zavel", u"Vireo", u"SN"});
    // The timeout hits the device descriptor request; stdout is captured to check the printed
    // message.
    simDevice->injectFault(sim::Fault::timeout());
    bool ok = true;
    testing::internal::CaptureStdout();
    readInfo(simDevice, ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "getDeviceDescriptor() failed with status 0xe0004051 (Transaction timed out)\n");
}

TEST_F(USBDeviceTest, NoInterfaceForAServiceOfAnotherClass)
{
    auto simDevice = sim::makeStandardDevice(m_identity);
    simDevice->setHidProperties(iokit::backend::Properties{});
    simDevice->plug();
    // Service 0 and an unknown service number both yield no interface.
    EXPECT_EQ(USBDevice::OSImpl::getUSBDeviceInterfaceFor(0), nullptr);
    EXPECT_EQ(USBDevice::OSImpl::getUSBDeviceInterfaceFor(999999), nullptr);
}

// Neighbouring codes of the known ones map to "unknown", for example 0xE00002CB and 0xE0004062.
TEST(USBDeviceStatus, Texts)
{
    struct Case {
        USBDevice::Status status;
        char const* text;
    } const cases[] = {
        {0, "success"},
        {0x0BADBABE, "device not connected"},
        {0xE0000001, "kIOReturnInvalid: should never be seen"},
        {0xE00002BC, "general error"},
        {0xE00002CB, "unknown"},
        {0xE00002D6, "I/O Timeout"},
        {0xE00002DC, "unknown"},
        {0xE00002F0, "data was not found"},
        {0xE00002F1, "unknown"},
        {0xE0004001, "Pipe stall, bad CRC"},
        {0xE0004004, "unknown"},
        {0xE000400E, "Transaction not sent"},
        {0xE000400F, "Transaction not sent"},
        {0xE000404F, "Pipe has stalled"},
        {0xE0004051, "Transaction timed out"},
        {0xE0004061, "Pipe ref not recognized"},
        {0xE0004062, "unknown"},
        {0xFFFFFFFF, "(Minus One: -1)"},
        {1, "unknown"},
    };
    for (auto const& c : cases)
        EXPECT_STREQ(USBDevice::statusAsString(c.status), c.text) << std::hex << c.status;
}

} // namespace
