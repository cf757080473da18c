/*
 * Tests DFUDevice against a simulated Vireo Pilota Q7 plugged into the simulated bus. Each test
 * builds device settings with target(), plugs the device, and connects through test::connectVireo
 * in the mode it expects. It then drives detach, download or return to application mode. Results
 * are checked in the device's request log, in the firmware's mode and images, and in the time the
 * fixture's clock m_clock advanced. Because the timing expectations compare exact durations on
 * that clock, waits such as 2.5 s or 30 s cost the test no real time.
 */
#include "usb/dfu/DFUDevice.h"
#include "usb/dfu/ConnectVireo_test.h"

#include "platform/firmware/sim/VireoPilotaQ7.h"
#include "platform/iokit/sim/SimBusTesting.h"
#include "usb/db/USBDeviceDB.h"
#include "usb/discovery/USBDeviceFactory.h"

#include <gtest/gtest.h>

#include <functional>

using namespace std::chrono_literals;
using namespace ZV::ZHL2;
namespace sim = platform::iokit::sim;
namespace fw = platform::firmware::sim;
using sim::Bus;

namespace {

// Can download and is manifestation tolerant but lacks will-detach. DFUDevice therefore switches
// such a device between modes with the XMOS vendor requests, and after manifestation the device
// stays in DFU mode.
constexpr std::uint8_t kTolerantXmos = fw::dfu::bitCanDnload | fw::dfu::bitManifestationTolerant;
// A whole bmAttributes byte (can download plus will-detach), not just the bit
// DFUDevice::kWillDetach. Such a device is sent DFU_DETACH, is not tolerant, and leaves the bus
// after manifestation, so the host must follow it.
constexpr std::uint8_t kWillDetach = fw::dfu::bitCanDnload | fw::dfu::bitWillDetach;

class DFUDeviceTest : public sim::SimBusTest {
protected:
    // target() copies this vector into the settings, so a test that changes the image must do so
    // before calling target().
    std::vector<unsigned char> image = std::vector<unsigned char>(10000, 0xA5);

    // Defaults to DFU mode and wTransferSize 64, so the default 10,000-byte image goes out as 157
    // data blocks (156 of 64 bytes and one of 16) plus the empty block.
    fw::VireoPilotaQ7::Settings target(std::uint8_t attributes, fw::Mode mode = fw::Mode::Dfu)
    {
        fw::VireoPilotaQ7::Settings s;
        s.vendorId = USBDeviceDB::VireoPilotaQ7DFU.m_vendorId;
        s.productId = USBDeviceDB::VireoPilotaQ7DFU.m_productId;
        s.mode = mode;
        // The give-up test reads this as seconds: scans until the wait passes 40 s.
        s.wDetachTimeOut = 20;
        s.dfu.bmAttributes = attributes;
        s.dfu.wTransferSize = 64;
        s.dfu.validImage = image;
        return s;
    }

    // Returns the shared device so a test can still read its request log and firmware state after
    // DFUDevice has disconnected.
    std::shared_ptr<sim::Device> plug(fw::VireoPilotaQ7::Settings const& settings)
    {
        auto device = fw::VireoPilotaQ7::create(settings);
        device->plug();
        return device;
    }

    // Connects to the first device found in the given mode, as the update logic's scan does.
    static void connect(DFUDevice& dfu, fw::Mode mode) { test::connectVireo(dfu, mode); }

    // The DFU_DNLOAD requests the device saw: (block number, length).
    static std::vector<std::pair<int, int>> downloads(sim::Device const& device)
    {
        // Only class requests to the interface from the host (bmRequestType 0x21) are counted; the
        // empty closing block shows up as wLength 0.
        std::vector<std::pair<int, int>> blocks;
        for (auto const& r : device.requestLog())
            if (r.setup.bmRequestType == 0x21 && r.setup.bRequest == fw::dfu::DNLOAD)
                blocks.emplace_back(r.setup.wValue, r.setup.wLength);
        return blocks;
    }

    // The mask keeps class requests only, because standard requests reuse the same numbers
    // (standard GET_STATUS and DFU_DETACH are both 0); the XMOS requests are counted here too, so
    // they travel with that type.
    static int count(sim::Device const& device, std::uint8_t bRequest)
    {
        int n = 0;
        for (auto const& r : device.requestLog())
            n += r.setup.bRequest == bRequest && (r.setup.bmRequestType & 0x60) == 0x20;
        return n;
    }
};

// Sizes 0 and 8192, which writeImage later refuses, are still stored as announced at connection.
TEST_F(DFUDeviceTest, ReadsTheFunctionalDescriptorAtConnection)
{
    for (std::uint16_t transferSize : {0, 64, 4096, 8192}) {
        auto s = target(kWillDetach, fw::Mode::Application);
        s.dfu.wTransferSize = transferSize;
        auto device = plug(s);
        DFUDevice dfu;
        connect(dfu, fw::Mode::Application);
        ASSERT_TRUE(dfu.isConnected());
        EXPECT_EQ(dfu.dfuMode(), DFUDevice::kModeApplication);
        EXPECT_EQ(dfu.bmAttributes(), kWillDetach);
        EXPECT_EQ(dfu.wDetachTimeOut(), 20);
        EXPECT_EQ(dfu.wTransferSize(), transferSize);
        EXPECT_EQ(dfu.interfaceNumber(), 1);
        EXPECT_EQ(dfu.deviceInfo().m_serialNumber, "VPQ7-000001");
        dfu.disconnect();
        // Unplugged so the next pass connects to its own new device only.
        device->unplug();
    }
}

// For example, 300 * 64 + 5 = 19,205 bytes gives 300 full blocks and one of 5, block numbers 0 to
// 300, then the empty block numbered 301.
TEST_F(DFUDeviceTest, SendsWholeBlocksThenTheRestThenAnEmptyBlock)
{
    struct Case {
        std::size_t size;
        std::uint16_t transferSize;
        std::size_t blocks;     // data blocks
        int lastLength;         // of the last data block
    };
    // More than 256 blocks: every block number is the next one, past the first byte's range.
    for (auto const& c : {Case{0x50000, 4096, 80, 4096}, Case{10, 64, 1, 10}, Case{130, 64, 3, 2},
                          Case{300 * 64 + 5, 64, 301, 5}}) {
        // Devices of earlier passes are not unplugged here, so the bus is cleared before each
        // case.
        Bus::instance().removeAll();
        // Set before target() so the device's validImage matches what is sent.
        image.assign(c.size, 0x3C);
        auto s = target(kTolerantXmos);
        s.dfu.wTransferSize = c.transferSize;
        auto device = plug(s);
        DFUDevice dfu;
        connect(dfu, fw::Mode::Dfu);
        DFU::GetStatus status;
        EXPECT_TRUE(dfu.writeImage(image.data(), static_cast<unsigned>(image.size()), status));
        auto const blocks = downloads(*device);
        // The extra entry is the empty block that ends the download.
        ASSERT_EQ(blocks.size(), c.blocks + 1);
        for (std::size_t i = 0; i < c.blocks; ++i)
            EXPECT_EQ(blocks[i].first, static_cast<int>(i));
        EXPECT_EQ(blocks[c.blocks - 1].second, c.lastLength);
        // The closing empty block carries the next number after the last data block.
        EXPECT_EQ(blocks.back(), std::make_pair(static_cast<int>(c.blocks), 0));
        dfu.disconnect();
    }
}

TEST_F(DFUDeviceTest, BlocksAreCutToTheLongestControlTransferOfTheBus)
{
    // A device announcing 6,144 bytes behind a bus that carries 4,096 per request (Linux usbfs)
    // is sent blocks of 4,096 (DFU 1.1 lets the host send less than wTransferSize).
    image.assign(10000, 0x5A);
    // 10,000 bytes under a 4,096-byte bus limit: 6,144 is cut to 4,096 + 4,096 + 1,808, while
    // 2,048 fits and gives four blocks of 2,048 plus 1,808.
    for (auto const& [transferSize, blocks] :
         {std::pair<std::uint16_t, std::vector<std::pair<int, int>>>{6144, {{0, 4096}, {1, 4096}, {2, 1808}, {3, 0}}},
          {2048, {{0, 2048}, {1, 2048}, {2, 2048}, {3, 2048}, {4, 1808}, {5, 0}}}}) {
        Bus::instance().removeAll();
        Bus::instance().setMaxControlTransferLength(4096);
        auto s = target(kWillDetach); // it runs what it got once it has manifested
        s.dfu.wTransferSize = transferSize;
        auto device = plug(s);
        DFUDevice dfu;
        connect(dfu, fw::Mode::Dfu);
        EXPECT_EQ(dfu.maxControlTransferLength(), 4096u);
        DFU::GetStatus status;
        EXPECT_TRUE(dfu.writeImage(image.data(), static_cast<unsigned>(image.size()), status)) << transferSize;
        EXPECT_EQ(downloads(*device), blocks) << transferSize;
        // The non-tolerant device manifests after leaving the bus, and the whole image is
        // installed.
        EXPECT_EQ(fw::VireoPilotaQ7::of(*device).installedImage(), image);
        dfu.disconnect();
    }
}

// 0 and 8192 are refused, although 6,144 in the test above is cut rather than refused; in both
// cases no DFU_DNLOAD reaches the device.
TEST_F(DFUDeviceTest, RefusesUnsupportedTransferSizesBeforeSendingAnything)
{
    for (std::uint16_t transferSize : {0, 8192}) {
        Bus::instance().removeAll();
        Bus::instance().setMaxControlTransferLength(4096);
        auto s = target(kTolerantXmos);
        s.dfu.wTransferSize = transferSize;
        auto device = plug(s);
        DFUDevice dfu;
        connect(dfu, fw::Mode::Dfu);
        DFU::GetStatus status;
        EXPECT_FALSE(dfu.writeImage(image.data(), static_cast<unsigned>(image.size()), status));
        EXPECT_EQ(status.bStatus, 0x0E);
        EXPECT_TRUE(downloads(*device).empty());
        dfu.disconnect();
    }
}

// All three calls target an application-mode device, yet the first two report bStatus 1: the
// arguments are checked before the mode, which gives 3.
TEST_F(DFUDeviceTest, RefusesMissingImageAndDeviceNotInDfuMode)
{
    auto device = plug(target(kTolerantXmos, fw::Mode::Application));
    DFUDevice dfu;
    connect(dfu, fw::Mode::Application);
    DFU::GetStatus status;
    EXPECT_FALSE(dfu.writeImage(nullptr, 10, status));
    EXPECT_EQ(status.bStatus, 1);
    EXPECT_FALSE(dfu.writeImage(image.data(), 0, status));
    EXPECT_EQ(status.bStatus, 1);
    EXPECT_FALSE(dfu.writeImage(image.data(), 10, status));
    EXPECT_EQ(status.bStatus, 3);
    dfu.disconnect();
}

// A 64-byte image, one block; the device asks for 5,000 ms and is busy for 1 s, so the gap between
// the first two GETSTATUS polls shows the host waited its cap, not the asked time.
TEST_F(DFUDeviceTest, LongPollTimeoutIsCutToOneSecond)
{
    image.assign(64, 0x11);
    auto s = target(kTolerantXmos);
    s.dfu.pollTimeoutMs = 5000;
    s.dfu.busyTime = 1s;
    auto device = plug(s);
    DFUDevice dfu;
    connect(dfu, fw::Mode::Dfu);
    DFU::GetStatus status;
    ASSERT_TRUE(dfu.writeImage(image.data(), 64, status));
    std::vector<platform::darwin::TimePoint> polls;
    for (auto const& r : device->requestLog())
        if (r.setup.bRequest == fw::dfu::GETSTATUS)
            polls.push_back(r.at);
    ASSERT_GE(polls.size(), 2u);
    EXPECT_EQ(polls[1] - polls[0], 1s);
    dfu.disconnect();
}

// A tolerant device ends the download in state 2 (dfuIDLE) and stays in DFU mode until
// returnToAPPMode sends the one XMOS reset.
TEST_F(DFUDeviceTest, TolerantDeviceEndsBackInDfuIdle)
{
    auto device = plug(target(kTolerantXmos));
    DFUDevice dfu;
    connect(dfu, fw::Mode::Dfu);
    DFU::GetStatus status;
    ASSERT_TRUE(dfu.writeImage(image.data(), static_cast<unsigned>(image.size()), status));
    EXPECT_EQ(status.bStatus, 0);
    EXPECT_EQ(status.bState, 2);
    EXPECT_EQ(dfu.dfuMode(), DFUDevice::kModeDFU);
    ASSERT_TRUE(dfu.returnToAPPMode());
    dfu.disconnect();
    // The firmware switches to application mode only as time passes on this clock.
    m_clock.sleepFor(2s);
    auto& firmware = fw::VireoPilotaQ7::of(*device);
    EXPECT_EQ(firmware.mode(), fw::Mode::Application);
    EXPECT_EQ(firmware.runningVersion(), 0x0037);
    EXPECT_EQ(firmware.installedImage(), image);
    EXPECT_EQ(count(*device, fw::dfu::XMOS_RESETFROMDFU), 1);
}

// After manifestation DFUDevice has reconnected to the device in application mode, and its release
// number is the new image's version. returnToAPPMode therefore returns true without a single
// request, as the unchanged log shows.
TEST_F(DFUDeviceTest, DeviceThatIsNotTolerantIsFollowedIntoApplicationMode)
{
    auto device = plug(target(kWillDetach));
    DFUDevice dfu;
    connect(dfu, fw::Mode::Dfu);
    DFU::GetStatus status;
    ASSERT_TRUE(dfu.writeImage(image.data(), static_cast<unsigned>(image.size()), status));
    EXPECT_EQ(status.bState, 8);
    EXPECT_TRUE(dfu.isConnected());
    EXPECT_EQ(dfu.dfuMode(), DFUDevice::kModeApplication);
    EXPECT_EQ(dfu.deviceInfo().m_releaseNumber, 0x0037);
    auto const requests = device->requestLog().size();
    EXPECT_TRUE(dfu.returnToAPPMode());
    EXPECT_EQ(device->requestLog().size(), requests);
    dfu.disconnect();
}

// Injects a fault on DNLOAD with value 1 so the returned device's DFU query fails, leaving dfuMode
// other than DFU. This holds both with and without will-detach.
TEST_F(DFUDeviceTest, DeviceBackInApplicationModeIsNotSentBackWhenItsDfuQueryFails)
{
    // Neither request that leaves DFU mode is sent: in application mode the device would take
    // DFU_DETACH as a request to go into DFU mode (or refuse it, sent to its DFU-mode
    // interface), and it does not know the XMOS request.
    for (std::uint8_t attributes : {kWillDetach, std::uint8_t(fw::dfu::bitCanDnload)}) {
        Bus::instance().removeAll();
        auto device = plug(target(attributes));
        auto& firmware = fw::VireoPilotaQ7::of(*device);
        firmware.inject({fw::Fault::NoConfigurationOnce, fw::dfu::DNLOAD, 1});
        DFUDevice dfu;
        connect(dfu, fw::Mode::Dfu);
        DFU::GetStatus status;
        ASSERT_TRUE(dfu.writeImage(image.data(), static_cast<unsigned>(image.size()), status)) << int(attributes);
        EXPECT_EQ(status.bState, 8);
        ASSERT_TRUE(dfu.isConnected());
        EXPECT_NE(dfu.dfuMode(), DFUDevice::kModeDFU) << int(attributes);
        auto const requests = device->requestLog().size();
        EXPECT_TRUE(dfu.returnToAPPMode()) << int(attributes);
        EXPECT_EQ(device->requestLog().size(), requests) << int(attributes);
        dfu.disconnect();
        // Long enough for the firmware to settle in application mode on this clock.
        m_clock.sleepFor(5s);
        EXPECT_EQ(firmware.mode(), fw::Mode::Application) << int(attributes);
        EXPECT_EQ(firmware.runningVersion(), 0x0037) << int(attributes);
        EXPECT_EQ(firmware.installedImage(), image) << int(attributes);
    }
}

TEST_F(DFUDeviceTest, DeviceThatNeverComesBackIsGivenUpAfterItsDetachTimeOut)
{
    auto device = plug(target(kWillDetach));
    fw::VireoPilotaQ7::of(*device).inject({fw::Fault::NeverReturns, std::nullopt, 1});
    DFUDevice dfu;
    connect(dfu, fw::Mode::Dfu);
    DFU::GetStatus status;
    auto const start = m_clock.now();
    ASSERT_FALSE(dfu.writeImage(image.data(), static_cast<unsigned>(image.size()), status));
    EXPECT_EQ(status.bStatus, 0x0E);
    // Scans after 10, 20 and 30 seconds; given up after the fourth wait (wDetachTimeOut 20,
    // taken as seconds). The download itself costs well under a second of device time.
    auto const waited = m_clock.now() - start;
    EXPECT_GE(waited, 40s);
    EXPECT_LT(waited, 41s);
    dfu.disconnect();
}

// Already connected in DFU mode, reconnectInDFUMode returns at once without the 2.5 s wait.
TEST_F(DFUDeviceTest, ReconnectInDfuModeIsImmediateWhenAlreadyThere)
{
    auto device = plug(target(kTolerantXmos));
    DFUDevice dfu;
    connect(dfu, fw::Mode::Dfu);
    auto const start = m_clock.now();
    EXPECT_TRUE(dfu.reconnectInDFUMode());
    EXPECT_EQ(m_clock.now(), start);
    dfu.disconnect();
}

// Both attribute sets take exactly 2.5 s; which leaving request is sent depends on will-detach
// alone.
TEST_F(DFUDeviceTest, DetachAndReconnectFindsTheDeviceBySerialNumber)
{
    for (std::uint8_t attributes : {kTolerantXmos, kWillDetach}) {
        Bus::instance().removeAll();
        auto device = plug(target(attributes, fw::Mode::Application));
        DFUDevice dfu;
        connect(dfu, fw::Mode::Application);
        auto const start = m_clock.now();
        ASSERT_TRUE(dfu.sendDFUDetach());
        ASSERT_TRUE(dfu.reconnectInDFUMode());
        EXPECT_EQ(m_clock.now() - start, 2500ms);
        EXPECT_EQ(dfu.dfuMode(), DFUDevice::kModeDFU);
        EXPECT_EQ(count(*device, fw::dfu::DETACH), attributes == kWillDetach ? 1 : 0);
        EXPECT_EQ(count(*device, fw::dfu::XMOS_RESETINTODFU), attributes == kWillDetach ? 0 : 1);
        dfu.disconnect();
    }
}

// The only device coming back has another serial number, so the scan finds nothing and DFUDevice
// ends disconnected.
TEST_F(DFUDeviceTest, ReconnectIgnoresADeviceWithAnotherSerialNumber)
{
    auto device = plug(target(kTolerantXmos, fw::Mode::Application));
    fw::VireoPilotaQ7::of(*device).inject({fw::Fault::OtherSerial, std::nullopt, 1});
    DFUDevice dfu;
    connect(dfu, fw::Mode::Application);
    ASSERT_TRUE(dfu.sendDFUDetach());
    EXPECT_FALSE(dfu.reconnectInDFUMode());
    EXPECT_FALSE(dfu.isConnected());
}

// Connected once, then disconnected, so the mode is known but the request has no device to go to.
TEST_F(DFUDeviceTest, ReturnToApplicationModeWithoutConnectionFails)
{
    auto device = plug(target(kTolerantXmos));
    DFUDevice dfu;
    connect(dfu, fw::Mode::Dfu);
    dfu.disconnect();
    EXPECT_FALSE(dfu.returnToAPPMode());
}

// "Written" (true from the download) means that the device with this serial number holds
// every byte and has completed its manifestation.
TEST_F(DFUDeviceTest, WrittenMeansTheDeviceHoldsEveryByteAndManifested)
{
    // Five 64-byte blocks whose bytes vary with position, so a block sent twice, skipped or out of
    // order leaves an image that differs.
    image.resize(64 * 5);
    for (std::size_t i = 0; i < image.size(); ++i)
        image[i] = static_cast<unsigned char>(i * 13 + 1);
    auto isDnload = [](sim::ControlSetup const& setup) { return setup.bRequest == fw::dfu::DNLOAD; };
    struct Case {
        char const* what;
        std::uint8_t attributes;
        bool verifies;        // the device checks the image itself
        std::function<void(sim::Device&)> fault;
        bool otherDevice;     // another device of the product, in application mode, on the bus
        bool written;
    };
    Case const cases[] = {
        {"all well", kTolerantXmos, true, nullptr, false, true},
        {"a device that takes whatever arrives", kTolerantXmos, false, nullptr, false, true},
        {"a data block's request fails", kTolerantXmos, false,
         [&](sim::Device& d) {
             // Fails only the data request of block 2, not an empty one.
             d.injectFault(sim::Fault::failWith(platform::iokit::kIOReturnIOError).when([&](auto const& setup) {
                 return isDnload(setup) && setup.wValue == 2 && setup.wLength > 0;
             }));
         },
         false, false},
        // The last data block: the device would otherwise end the download on the block
        // before it and manifest a cut-short image.
        {"the last data block's request fails", kTolerantXmos, false,
         [&](sim::Device& d) {
             d.injectFault(sim::Fault::failWith(platform::iokit::kIOReturnIOError).when([&](auto const& setup) {
                 return isDnload(setup) && setup.wValue == 4 && setup.wLength > 0;
             }));
         },
         false, false},
        {"the state read after the last block fails", kTolerantXmos, false,
         [](sim::Device& d) {
             // A stall on every GETSTATE fails the download even though all blocks were sent.
             d.injectFault(sim::Fault::stall().when([](auto const& setup) { return setup.bRequest == fw::dfu::GETSTATE; }));
         },
         false, false},
        {"another device of the product during manifestation", kWillDetach, true, nullptr, true, true},
        {"only another device of the product comes back", kWillDetach, true,
         [](sim::Device& d) { fw::VireoPilotaQ7::of(d).inject({fw::Fault::NeverReturns, fw::dfu::DNLOAD, 6}); }, true,
         false},
    };
    for (auto const& c : cases) {
        Bus::instance().removeAll();
        std::shared_ptr<sim::Device> other;
        // A second device of the product, in application mode and with another serial number, is
        // plugged before the target. A reconnection must tell the two apart.
        if (c.otherDevice) {
            auto s = target(c.attributes, fw::Mode::Application);
            s.serialNumber = "VPQ7-000002";
            other = plug(s);
        }
        auto s = target(c.attributes);
        s.dfu.verifiesImage = c.verifies;
        auto device = plug(s);
        if (c.fault)
            c.fault(*device);
        DFUDevice dfu;
        connect(dfu, fw::Mode::Dfu);
        DFU::GetStatus status;
        bool const written = dfu.writeImage(image.data(), static_cast<unsigned>(image.size()), status);
        EXPECT_EQ(written, c.written) << c.what;
        auto& firmware = fw::VireoPilotaQ7::of(*device);
        // Either the pending or the installed copy counts as holding the image.
        bool const holdsImage = firmware.pendingImage() == image || firmware.installedImage() == image;
        if (written) {
            EXPECT_TRUE(holdsImage) << c.what;
            EXPECT_EQ(dfu.deviceInfo().m_serialNumber, "VPQ7-000001") << c.what;
        }
        // The other device must never receive the image.
        if (other) {
            EXPECT_TRUE(fw::VireoPilotaQ7::of(*other).installedImage().empty()) << c.what;
        }
        dfu.disconnect();
    }
}

// Whatever the poll time-out, the host gives up exactly 30 s after it sent the one block, with the
// same bStatus as the other give-up paths.
TEST_F(DFUDeviceTest, DeviceThatStaysBusyIsGivenUpThirtySecondsAfterTheBlockStarted)
{
    // Whatever its poll time-out: none, short, one that does not divide 30 s, and one beyond
    // the one-second cap.
    for (std::uint32_t pollTimeout : {0u, 1u, 700u, 1000u, 5000u}) {
        Bus::instance().removeAll();
        auto s = target(kTolerantXmos);
        s.dfu.pollTimeoutMs = pollTimeout;
        // Ready for the next poll within the second the host waits at most.
        s.dfu.busyTime = std::chrono::milliseconds(std::min(pollTimeout, 1000u));
        auto device = plug(s);
        fw::VireoPilotaQ7::of(*device).inject({fw::Fault::StayBusy, std::nullopt, 1});
        DFUDevice dfu;
        connect(dfu, fw::Mode::Dfu);
        DFU::GetStatus status;
        EXPECT_FALSE(dfu.writeImage(image.data(), static_cast<unsigned>(image.size()), status)) << pollTimeout;
        EXPECT_EQ(status.bStatus, 0x0E) << pollTimeout;
        ASSERT_EQ(downloads(*device).size(), 1u) << pollTimeout;
        // Only one DNLOAD exists, as asserted above, so this is its send time.
        platform::darwin::TimePoint blockSent{};
        for (auto const& r : device->requestLog())
            if (r.setup.bRequest == fw::dfu::DNLOAD)
                blockSent = r.at;
        EXPECT_EQ(m_clock.now() - blockSent, 30s) << pollTimeout;
        dfu.disconnect();
    }
}

// A GETSTATUS that times out instead of answering must still end writeImage with false rather than
// leave it waiting.
TEST_F(DFUDeviceTest, TransferThatNeverCompletesEndsTheDownload)
{
    auto device = plug(target(kTolerantXmos));
    device->injectFault(sim::Fault::timeout()
                            .when([](sim::ControlSetup const& s) { return s.bRequest == fw::dfu::GETSTATUS; })
                            .after(3));
    DFUDevice dfu;
    connect(dfu, fw::Mode::Dfu);
    DFU::GetStatus status;
    EXPECT_FALSE(dfu.writeImage(image.data(), static_cast<unsigned>(image.size()), status));
    dfu.disconnect();
}

} // namespace
