/*
 * Tests the simulated firmware as a host would, through the process-wide simulated Bus. Each test
 * creates and plugs a device, finds it as the bus's first node, sends control transfers on its
 * default pipe, and moves time with sleepFor on a VirtualClock. The tests check the DFU functional
 * descriptor, the reset into DFU mode with its product id and serial, DETACH without
 * bitWillDetach, faults at the next reset, and a configuration read refused once.
 */
#include "platform/firmware/sim/VireoPilotaQ7.h"

#include "platform/darwin/VirtualClock.h"
#include "platform/iokit/sim/Bus.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using namespace platform::firmware::sim;
using platform::iokit::sim::Bus;

namespace {

class VireoPilotaQ7Test : public ::testing::Test {
protected:
    platform::darwin::VirtualClock clock;
    platform::darwin::ScopedClock installed{clock};

    // The bus is shared by the whole process, so it is emptied before and after each test;
    // otherwise pipe() could find a device left over from another test.
    VireoPilotaQ7Test() { Bus::instance().removeAll(); }
    ~VireoPilotaQ7Test() override { Bus::instance().removeAll(); }

    static VireoPilotaQ7::Settings settings(std::uint8_t attributes)
    {
        VireoPilotaQ7::Settings s;
        s.vendorId = 0x2E8A;
        s.productId = 0x0120;
        s.dfu.bmAttributes = attributes;
        // 100 bytes of 0x5A serve as the valid image for the DFU state machine.
        s.dfu.validImage = std::vector<unsigned char>(100, 0x5A);
        return s;
    }

    // The one device on the bus: its ids and a request on its default pipe.
    static std::shared_ptr<platform::iokit::backend::UsbDevice> pipe(std::int64_t* productId = nullptr)
    {
        auto const nodes = Bus::instance().nodes();
        if (nodes.empty())
            return nullptr;
        // std::get throws if idProduct is not held as int64_t, and at() throws if the property is
        // missing.
        if (productId)
            *productId = std::get<std::int64_t>(nodes.front().properties.at("idProduct"));
        return nodes.front().usbDevice;
    }

    static platform::iokit::IOReturn request(platform::iokit::backend::UsbDevice& device, std::uint8_t type, std::uint8_t request,
                             std::uint16_t value, std::uint16_t index, std::vector<std::uint8_t>& data)
    {
        std::uint32_t done = 0;
        auto const status = device.controlTransfer(
            {type, request, value, index, static_cast<std::uint16_t>(data.size())}, data.data(), done);
        // On success, data shrinks to the bytes transferred; on failure it is emptied, so a caller
        // never reads stale bytes as a reply.
        data.resize(status == 0 ? done : 0);
        return status;
    }
};

TEST_F(VireoPilotaQ7Test, DescribesItsDfuInterfaceInApplicationMode)
{
    // The sizes 0 and 8192 exercise both bytes of the little-endian wTransferSize field.
    for (std::uint16_t transferSize : {0, 64, 4096, 8192}) {
        auto s = settings(dfu::bitCanDnload | dfu::bitWillDetach);
        s.dfu.wTransferSize = transferSize;
        s.wDetachTimeOut = 250;
        auto device = VireoPilotaQ7::create(s);
        device->plug();
        std::vector<std::uint8_t> config(256);
        // Standard GET_DESCRIPTOR for configuration index 0 into a 256-byte buffer, so the whole
        // configuration fits.
        ASSERT_EQ(request(*pipe(), 0x80, 6, 0x0200, 0, config), 0u);
        // The functional descriptor closes the configuration (DFU 1.1, 4.1.3).
        ASSERT_GE(config.size(), 9u);
        auto const* f = config.data() + config.size() - 9;
        EXPECT_EQ(f[1], 0x21);
        EXPECT_EQ(f[2], dfu::bitCanDnload | dfu::bitWillDetach);
        EXPECT_EQ(f[3] | f[4] << 8, 250);
        EXPECT_EQ(f[5] | f[6] << 8, transferSize);
        device->unplug();
    }
}

TEST_F(VireoPilotaQ7Test, XmosResetComesBackInDfuModeWithTheSameSerialNumber)
{
    auto device = VireoPilotaQ7::create(settings(dfu::bitCanDnload | dfu::bitManifestationTolerant));
    device->plug();
    auto const application = pipe();
    std::vector<std::uint8_t> none;
    // wIndex 1 addresses the DFU interface in application mode. The device leaves the bus at once,
    // so the old pipe then answers kIOReturnNoDevice.
    ASSERT_EQ(request(*application, dfu::kClassOut, dfu::XMOS_RESETINTODFU, 0, 1, none), 0u);
    EXPECT_EQ(pipe(), nullptr);
    EXPECT_EQ(request(*application, dfu::kClassIn, dfu::GETSTATE, 0, 1, none), platform::iokit::kIOReturnNoDevice);
    // One second is the default reenumerationDelay. After it, the device is back with product id
    // (0x0120 & 0xFFF0) | 2 = 0x0122.
    platform::darwin::sleepFor(1s);
    std::int64_t productId = 0;
    auto const dfuPipe = pipe(&productId);
    ASSERT_NE(dfuPipe, nullptr);
    EXPECT_EQ(productId, 0x0122);
    std::vector<std::uint8_t> serial(64);
    // String descriptor 3 holds the serial: a two-byte header plus two bytes per character, 2 + 2
    // * 11 = 24 bytes.
    ASSERT_EQ(request(*dfuPipe, 0x80, 6, 0x0303, 0, serial), 0u);
    EXPECT_EQ(serial.size(), 2 + 2 * std::string("VPQ7-000001").size());
    EXPECT_EQ(VireoPilotaQ7::of(*device).mode(), Mode::Dfu);
}

TEST_F(VireoPilotaQ7Test, DetachWithoutWillDetachLeavesTheDeviceInApplicationMode)
{
    auto device = VireoPilotaQ7::create(settings(dfu::bitCanDnload | dfu::bitManifestationTolerant));
    device->plug();
    std::vector<std::uint8_t> none;
    // DETACH is acknowledged, but without bitWillDetach the device neither leaves the bus nor
    // changes mode.
    ASSERT_EQ(request(*pipe(), dfu::kClassOut, dfu::DETACH, 1000, 1, none), 0u);
    EXPECT_NE(pipe(), nullptr);
    EXPECT_EQ(VireoPilotaQ7::of(*device).mode(), Mode::Application);
}

TEST_F(VireoPilotaQ7Test, ResetFaultsActAtTheNextReset)
{
    struct Case {
        Fault fault;
        bool back;
        Mode mode;
        char const* serial;
    };
    for (auto const& c : {Case{Fault::NeverReturns, false, Mode::Dfu, "VPQ7-000001"},
                          Case{Fault::OtherSerial, true, Mode::Dfu, "VPQ7-000001-OTHER"},
                          Case{Fault::NoDfuMode, true, Mode::Application, "VPQ7-000001"}}) {
        Bus::instance().removeAll();
        auto device = VireoPilotaQ7::create(settings(dfu::bitCanDnload));
        // With no bRequest and occurrence 1, the first class request fires the rule. That request
        // is the reset request itself, so the fault is queued for the reset it triggers.
        VireoPilotaQ7::of(*device).inject({c.fault, std::nullopt, 1});
        device->plug();
        std::vector<std::uint8_t> none;
        ASSERT_EQ(request(*pipe(), dfu::kClassOut, dfu::XMOS_RESETINTODFU, 0, 1, none), 0u);
        // Two seconds cover the one-second re-enumeration delay. NeverReturns leaves the mode at
        // Dfu even though the device never comes back, while NoDfuMode brings it back in
        // application mode.
        platform::darwin::sleepFor(2s);
        EXPECT_EQ(pipe() != nullptr, c.back);
        EXPECT_EQ(VireoPilotaQ7::of(*device).mode(), c.mode);
        EXPECT_EQ(VireoPilotaQ7::of(*device).serialNumber(), c.serial);
    }
}

TEST_F(VireoPilotaQ7Test, ConfigurationRefusedOnceAfterTheNextReset)
{
    auto device = VireoPilotaQ7::create(settings(dfu::bitCanDnload));
    // The rule counts only the reset request, so the configuration read before the reset neither
    // counts nor stalls.
    VireoPilotaQ7::of(*device).inject({Fault::NoConfigurationOnce, dfu::XMOS_RESETINTODFU, 1});
    device->plug();
    std::vector<std::uint8_t> configuration(9);
    ASSERT_EQ(request(*pipe(), 0x80, 6, 0x0200, 0, configuration), 0u) << "before the reset";
    std::vector<std::uint8_t> none;
    ASSERT_EQ(request(*pipe(), dfu::kClassOut, dfu::XMOS_RESETINTODFU, 0, 1, none), 0u);
    platform::darwin::sleepFor(2s);
    ASSERT_NE(pipe(), nullptr);
    configuration.assign(9, 0);
    // The first configuration read after the reset stalls, and the next one succeeds with the nine
    // bytes it asks for.
    EXPECT_EQ(request(*pipe(), 0x80, 6, 0x0200, 0, configuration), platform::iokit::kIOUSBPipeStalled);
    configuration.assign(9, 0);
    EXPECT_EQ(request(*pipe(), 0x80, 6, 0x0200, 0, configuration), 0u) << "only the first request";
    EXPECT_EQ(configuration.size(), 9u);
}

} // namespace
