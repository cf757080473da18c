#include "platform/iokit/usbfs/ErrorMap.h"
#include "platform/iokit/usbfs/UsbfsBackend.h"

#include <gtest/gtest.h>

#include <libusb.h>

using namespace platform::iokit;

TEST(Usbfs, ListsWithoutFailingWhateverTheMachineHas)
{
    // On a machine without usbfs this lists nothing; with it, real devices. Either way no failure.
    auto bus = usbfs::makeBus(false);
    ASSERT_TRUE(bus);
    for (auto const& node : bus->nodes()) {
        EXPECT_EQ(node.className, "IOUSBDevice");
        EXPECT_TRUE(node.usbDevice);
        EXPECT_EQ(node.properties.count("idVendor"), 1u);
    }
}

TEST(Usbfs, LibusbErrorsBecomeIOKitCodes)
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
    for (auto const& c : cases)
        EXPECT_EQ(usbfs::mapError(c.libusb, "test"), c.iokit) << c.libusb;
}
