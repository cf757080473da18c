/*
 * Tests that the guard refuses only the first DFU download block of a placeholder image, and that
 * a device request reaches a back end only when it is allowed. Placeholder block 0 may reach
 * simulated devices only, and no request may be longer than the back end's longest control
 * transfer. CountingDevice counts each transfer that reaches it, so a request refused or rejected
 * above the back end can be told from one the back end answered.
 */
#include "platform/iokit/core/FirmwareGuard.h"

#include "platform/firmware/PlaceholderImage.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(FirmwareGuard, RefusesOnlyTheFirstBlockOfAPlaceholderImage)
{
    auto const placeholder = platform::firmware::makePlaceholderImage(256, 0x0037);
    std::vector<std::uint8_t> real(256, 0x42);
    struct Case {
        char const* name;
        std::uint8_t bmRequestType, bRequest;
        std::uint16_t wValue, wLength;
        std::uint8_t const* data;
        bool refused;
    };
    // bmRequestType 0x21 is a class request to an interface, host to device, and wValue is the
    // block number. Only bRequest 0x01 with block 0 and data is checked: a later block, a
    // zero-length transfer with no data, and another request pass. Eight bytes of the placeholder
    // are already enough to be refused.
    for (auto const& c : {Case{"placeholder block 0", 0x21, 0x01, 0, 256, placeholder.data(), true},
                          Case{"short placeholder block 0", 0x21, 0x01, 0, 8, placeholder.data(), true},
                          Case{"real image block 0", 0x21, 0x01, 0, 256, real.data(), false},
                          Case{"later block", 0x21, 0x01, 1, 256, placeholder.data(), false},
                          Case{"end of download", 0x21, 0x01, 0, 0, nullptr, false},
                          Case{"other request", 0x21, 0x00, 0, 256, placeholder.data(), false}}) {
        SCOPED_TRACE(c.name);
        // The fields follow a USB setup packet (bmRequestType, bRequest, wValue, wIndex, wLength),
        // with wIndex 0.
        EXPECT_EQ(platform::iokit::core::refusesDownload({c.bmRequestType, c.bRequest, c.wValue, 0, c.wLength}, c.data),
                  c.refused);
    }
}

} // namespace

#include "platform/iokit/USBDeviceInterface.h"

namespace {

// A device of a back end that counts what reaches it.
class CountingDevice final : public platform::iokit::backend::UsbDevice {
public:
    CountingDevice(bool simulated, std::uint32_t longest) : m_simulated(simulated), m_longest(longest) {}
    platform::iokit::IOReturn controlTransfer(platform::iokit::backend::ControlSetup const& setup, std::uint8_t*,
                                              std::uint32_t& done) override
    {
        ++reached;
        // Every transfer that reaches the device is reported as fully done.
        done = setup.wLength;
        return platform::iokit::kIOReturnSuccess;
    }
    std::uint32_t maxControlTransferLength() const override { return m_longest; }
    bool simulated() const override { return m_simulated; }

    int reached = 0;

private:
    bool m_simulated;
    std::uint32_t m_longest;
};

TEST(DeviceRequest, APlaceholderImageReachesOnlySimulatedDevices)
{
    using namespace platform::iokit;
    auto placeholder = platform::firmware::makePlaceholderImage(4096, 0x0037);
    for (bool simulated : {false, true}) {
        // The longest transfer equals the image's 4096 bytes, so only the guard can turn block 0
        // away.
        auto device = std::make_shared<CountingDevice>(simulated, 4096);
        IOUSBDeviceStruct942 interface(device, 1, 2, 3);
        IOUSBDevRequest block0{0x21, 0x01, 0, 0, 4096, placeholder.data(), 0};
        // On a real device the refusal is kIOReturnNotPermitted and the back end is never called.
        EXPECT_EQ(interface.DeviceRequest(&block0), simulated ? kIOReturnSuccess : kIOReturnNotPermitted);
        EXPECT_EQ(device->reached, simulated ? 1 : 0);
    }
}

TEST(DeviceRequest, ALongerRequestThanTheBackEndCarriesNeverReachesIt)
{
    using namespace platform::iokit;
    auto device = std::make_shared<CountingDevice>(false, 4096);
    IOUSBDeviceStruct942 interface(device, 1, 2, 3);
    EXPECT_EQ(interface.maxControlTransferLength(), 4096u);
    std::vector<std::uint8_t> data(4097, 0x42);
    // Block 1 is not checked by the guard; its 4096 bytes equal the back end's limit, so it is
    // carried.
    IOUSBDevRequest longest{0x21, 0x01, 1, 0, 4096, data.data(), 0};
    EXPECT_EQ(interface.DeviceRequest(&longest), kIOReturnSuccess);
    IOUSBDevRequest tooLong{0x21, 0x01, 2, 0, 4097, data.data(), 0};
    // One byte over the limit is rejected as a bad argument before the back end sees it, so the
    // count stays at 1.
    EXPECT_EQ(interface.DeviceRequest(&tooLong), kIOReturnBadArgument);
    EXPECT_EQ(device->reached, 1);
}

} // namespace
