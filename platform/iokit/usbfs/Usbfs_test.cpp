/*
 * Tests the usbfs back end from end to end: the real libusb enumerates and drives a device that
 * EmulatedUsbfs emulates at the kernel interface, with a RecordingDevice as its behaviour. Each
 * fixture SetUp adds that device at address 2 on bus 1, makes a new bus and keeps its single
 * listed node. Tests then send control transfers through the node's UsbDevice, directly or through
 * IOUSBDeviceStruct942. They check what the device recorded and what the emulation counted. One
 * separate test checks mapError's table without any device.
 */
#include "platform/iokit/usbfs/ErrorMap.h"
#include "platform/iokit/usbfs/UsbfsBackend.h"
#include "platform/iokit/usbfs/test/EmulatedUsbfs.h"

#include "platform/firmware/PlaceholderImage.h"
#include "platform/iokit/USBDeviceInterface.h"
#include "platform/iokit/sim/Descriptors.h"
#include "platform/iokit/sim/StandardDevice.h"

#include <gtest/gtest.h>

#include <libusb.h>
#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

using namespace platform::iokit;

namespace {

// Evaluated at static initialisation, before any test runs; runUnderUmockdev returns only when the
// program already runs under the preload library, so any test that reaches SetUp runs under it.
bool const s_underUmockdev = (usbfs::test::runUnderUmockdev(), true);

// A device that keeps what OUT requests bring, answers IN requests with a counting pattern
// and stalls vendor request 0x7F. Interface 0 is a DFU interface, so that class requests to
// an interface have one to go to.
class RecordingDevice final : public sim::StandardDevice {
public:
    RecordingDevice()
        : StandardDevice({u"Maker", u"Gadget", u"SN-1"},
                         {sim::ConfigurationBuilder().interface(0, 0xFE, 1, 2).descriptor({9, 0x21, 0x0D, 0xE8, 0x03, 0x00, 0x10, 0x10, 0x01}).build()})
    {
    }
    std::vector<std::uint8_t> received;

protected:
    sim::Reply onOtherRequest(sim::Device&, sim::ControlSetup const& setup, std::span<std::uint8_t> data) override
    {
        // Checked before the direction, so request 0x7F stalls both IN and OUT.
        if (setup.bRequest == 0x7F)
            return sim::Reply::stall();
        if (!setup.isIn()) {
            // Each OUT request replaces what the previous one left.
            received.assign(data.begin(), data.end());
            return sim::Reply::ok(static_cast<std::uint32_t>(data.size()));
        }
        // Byte i holds i mod 256, so a 6-byte read ends with byte 5 equal to 5.
        for (std::size_t i = 0; i < data.size(); ++i)
            data[i] = static_cast<std::uint8_t>(i);
        return sim::Reply::ok(static_cast<std::uint32_t>(data.size()));
    }
};

class UsbfsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(s_underUmockdev);
        // The identity is vendor 0x1234, product 0x5670 and release 0x0102, in the order the
        // listing test checks; address 2 makes the node /dev/bus/usb/001/002.
        m_device = sim::Device::create({0x1234, 0x5670, 0x0102}, std::make_unique<RecordingDevice>());
        m_node = m_usbfs.add(m_device, 2);
        // The bus is made after the device is added, so its first listing already includes the
        // device.
        m_bus = usbfs::makeBus(false);
        auto nodes = m_bus->nodes();
        ASSERT_EQ(nodes.size(), 1u) << "the emulated device, and only it, is listed";
        m_listed = nodes.front();
    }

    // The cast holds because SetUp created m_device with a RecordingDevice.
    RecordingDevice& recording() { return static_cast<RecordingDevice&>(m_device->behaviour()); }

    IOReturn transfer(sim::ControlSetup const& setup, std::uint8_t* data, std::uint32_t& done)
    {
        return m_listed.usbDevice->controlTransfer(setup, data, done);
    }

    usbfs::test::EmulatedUsbfs m_usbfs;
    std::shared_ptr<sim::Device> m_device;
    std::string m_node;
    std::unique_ptr<backend::Bus> m_bus;
    backend::Node m_listed;
};

TEST_F(UsbfsTest, ListsTheDeviceWithTheIdsOfItsDescriptor)
{
    EXPECT_EQ(m_listed.className, "IOUSBDevice");
    // The key has the form usbfs:<bus>-<ports>@<address>; the emulated sysfs path 1-2 gives port
    // 2, and the address is 2.
    EXPECT_EQ(m_listed.key, "usbfs:1-2@2");
    EXPECT_EQ(m_listed.properties.at("idVendor"), backend::PropertyValue(std::int64_t{0x1234}));
    EXPECT_EQ(m_listed.properties.at("idProduct"), backend::PropertyValue(std::int64_t{0x5670}));
    EXPECT_EQ(m_listed.properties.at("bcdDevice"), backend::PropertyValue(std::int64_t{0x0102}));
    EXPECT_FALSE(m_listed.usbDevice->simulated());
    // 4096 is the back end's own limit; the emulation reports no packet size limit.
    EXPECT_EQ(m_listed.usbDevice->maxControlTransferLength(), 4096u);
}

TEST_F(UsbfsTest, ReadsDescriptorsThroughTheDeviceInterface)
{
    IOUSBDeviceStruct942 interface(m_listed.usbDevice, 0x1234, 0x5670, 0x0102);
    std::uint8_t device[18] = {};
    // wValue 0x0100 asks for descriptor type 1 (device), index 0.
    IOUSBDevRequest request{0x80, 6, 0x0100, 0, sizeof device, device, 0};
    ASSERT_EQ(interface.DeviceRequest(&request), kIOReturnSuccess);
    EXPECT_EQ(request.wLenDone, 18u);
    // Bytes 8 and 9 of a device descriptor hold idVendor, low byte first.
    EXPECT_EQ(device[8] | device[9] << 8, 0x1234);
    IOUSBConfigurationDescriptorPtr configuration = nullptr;
    ASSERT_EQ(interface.GetConfigurationDescriptorPtr(0, &configuration), kIOReturnSuccess);
    EXPECT_EQ(configuration->wTotalLength, 9 + 9 + 9);
    std::uint8_t serial[64] = {};
    // Byte 16 of the device descriptor is the serial number's string index, 3 here because all
    // three texts are set.
    request = {0x80, 6, static_cast<std::uint16_t>(0x0300 | device[16]), 0, sizeof serial, serial, 0};
    ASSERT_EQ(interface.DeviceRequest(&request), kIOReturnSuccess);
    // bLength is two header bytes plus two bytes for each UTF-16 unit of "SN-1": 2 + 8 = 10.
    EXPECT_EQ(serial[0], 2 + 2 * 4);
    EXPECT_EQ(serial[2], 'S');
}

TEST_F(UsbfsTest, ControlTransfersInAndOutMoveTheirBytes)
{
    std::vector<std::uint8_t> out(4096);
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i] = static_cast<std::uint8_t>(i * 7);
    std::uint32_t done = 0;
    // A 4096-byte OUT, the longest the back end allows, arrives whole.
    ASSERT_EQ(transfer({0x21, 0x01, 0, 0, 4096}, out.data(), done), kIOReturnSuccess);
    EXPECT_EQ(done, 4096u);
    EXPECT_EQ(recording().received, out);

    std::uint8_t in[6] = {};
    done = 0;
    // 0xA1 is a class IN request to interface 0, which gets the counting pattern.
    ASSERT_EQ(transfer({0xA1, 0x03, 0, 0, 6}, in, done), kIOReturnSuccess);
    EXPECT_EQ(done, 6u);
    EXPECT_EQ(in[5], 5);
}

TEST_F(UsbfsTest, FailuresBecomeTheirIOKitCodes)
{
    std::uint8_t byte = 0;
    std::uint32_t done = 77;
    // 0xC0 is a vendor IN request to the device, so no interface is claimed; the stall comes back
    // as a stalled pipe.
    EXPECT_EQ(transfer({0xC0, 0x7F, 0, 0, 1}, &byte, done), kIOUSBPipeStalled);
    EXPECT_EQ(done, 77u) << "a failed transfer leaves the count alone";

    // From here on the URB stays in flight until libusb discards it at its time-out.
    m_usbfs.stopAnswering(m_node);
    EXPECT_EQ(transfer({0xC0, 0x01, 0, 0, 1}, &byte, done), kIOUSBTransactionTimeout);

    // With no count given, the very next URB fails with ENODEV.
    m_usbfs.vanish(m_node);
    EXPECT_EQ(transfer({0xC0, 0x01, 0, 0, 1}, &byte, done), kIOReturnNoDevice);
}

TEST_F(UsbfsTest, ClaimsTheInterfaceOfAnInterfaceRequestAndReleasesItAfter)
{
    std::uint8_t status[6] = {};
    std::uint32_t done = 0;
    std::uint8_t device[18] = {};
    ASSERT_EQ(transfer({0x80, 6, 0x0100, 0, 18}, device, done), kIOReturnSuccess);
    // 0x80 addresses the device, so no claim is made.
    EXPECT_EQ(m_usbfs.claims(m_node), 0) << "a request to the device claims nothing";
    ASSERT_EQ(transfer({0xA1, 0x03, 0, 0, 6}, status, done), kIOReturnSuccess);
    // An interface request claims the interface named by wIndex's low byte (0), once, and releases
    // it after the transfer.
    EXPECT_EQ(m_usbfs.claims(m_node), 1);
    EXPECT_TRUE(m_usbfs.claimedInterfaces(m_node).empty()) << "released after the request";
}

TEST_F(UsbfsTest, APlaceholderImageAndAnOverlongRequestNeverReachTheDevice)
{
    IOUSBDeviceStruct942 interface(m_listed.usbDevice, 0x1234, 0x5670, 0x0102);
    // 4097 bytes, one more than the limit, so the same image serves both requests.
    auto placeholder = platform::firmware::makePlaceholderImage(4097, 0x0037);
    IOUSBDevRequest block0{0x21, 0x01, 0, 0, 4096, placeholder.data(), 0};
    // Block 0 of the placeholder is refused before any transfer.
    EXPECT_EQ(interface.DeviceRequest(&block0), kIOReturnNotPermitted);
    IOUSBDevRequest overlong{0x21, 0x01, 1, 0, 4097, placeholder.data(), 0};
    // A wLength of 4097 exceeds the 4096-byte limit.
    EXPECT_EQ(interface.DeviceRequest(&overlong), kIOReturnBadArgument);
    // Neither request reached the device.
    EXPECT_TRUE(recording().received.empty());
}

// While it lives, the calling thread acts without the power to override file permissions
// (root has it; the users the message is for do not). Capabilities are per thread.
class WithoutPermissionOverride {
public:
    WithoutPermissionOverride()
    {
        ::syscall(SYS_capget, &m_header, m_saved);
        __user_cap_data_struct reduced[2] = {m_saved[0], m_saved[1]};
        // Only the effective set is lowered and the permitted set stays, so the destructor can
        // raise both again; both capabilities lie in the first data word.
        reduced[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        ::syscall(SYS_capset, &m_header, reduced);
    }
    ~WithoutPermissionOverride() { ::syscall(SYS_capset, &m_header, m_saved); }
    WithoutPermissionOverride(WithoutPermissionOverride const&) = delete;
    WithoutPermissionOverride& operator=(WithoutPermissionOverride const&) = delete;

private:
    // Version 3 takes two data words; pid 0 means the calling thread.
    __user_cap_header_struct m_header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct m_saved[2] = {};
};

TEST_F(UsbfsTest, ANodeTheUserMayNotOpenIsNamedOnceWithTheWayToAccessWithoutRoot)
{
    // Mode 000: only a process that overrides file permissions can still open the node.
    m_usbfs.denyAccess(m_node);
    std::uint8_t device[18] = {};
    std::uint32_t done = 0;
    testing::internal::CaptureStderr();
    {
        WithoutPermissionOverride asUser;
        EXPECT_EQ(transfer({0x80, 6, 0x0100, 0, 18}, device, done), kIOReturnNotPrivileged);
        // The second refusal must not print the message again.
        EXPECT_EQ(transfer({0x80, 6, 0x0100, 0, 18}, device, done), kIOReturnNotPrivileged);
    }
    std::string const message = testing::internal::GetCapturedStderr();
    // The node comes from bus 1 and address 2; the vendor id is printed as four hex digits.
    EXPECT_NE(message.find("no permission to open /dev/bus/usb/001/002"), std::string::npos) << message;
    EXPECT_NE(message.find("SUBSYSTEM==\"usb\", ATTR{idVendor}==\"1234\", TAG+=\"uaccess\""), std::string::npos)
        << message;
    // Searches for a second occurrence after the first; finding none means a single message.
    EXPECT_EQ(message.find("no permission", message.find("no permission") + 1), std::string::npos)
        << "one message, not one per request";
}

TEST(UsbfsErrors, LibusbErrorsBecomeIOKitCodes)
{
    struct Case {
        int libusb;
        IOReturn iokit;
    } const cases[] = {
        {LIBUSB_ERROR_TIMEOUT, kIOUSBTransactionTimeout}, {LIBUSB_ERROR_PIPE, kIOUSBPipeStalled},
        {LIBUSB_ERROR_NO_DEVICE, kIOReturnNoDevice},      {LIBUSB_ERROR_ACCESS, kIOReturnNotPrivileged},
        {LIBUSB_ERROR_BUSY, kIOReturnBusy},               {LIBUSB_ERROR_OVERFLOW, kIOReturnOverrun},
        {LIBUSB_ERROR_IO, kIOReturnIOError},              {LIBUSB_ERROR_NO_MEM, kIOReturnNoMemory},
        {LIBUSB_ERROR_OTHER, kIOReturnError},
    };
    // LIBUSB_ERROR_OTHER has no case of its own and falls to kIOReturnError.
    for (auto const& c : cases)
        EXPECT_EQ(usbfs::mapError(c.libusb, "test"), c.iokit) << c.libusb;
}

} // namespace
