// The DFU road through the real USB back end: libusb and usbfs over a device emulated at the
// kernel interface (platform/iokit/usbfs/test/EmulatedUsbfs.h), answered by the simulated
// Vireo Pilota Q7's firmware. The emulation carries everything but re-enumeration: the detach
// request is seen to reach the device, and the download is run on a device met in DFU mode,
// which manifests without leaving the bus.

#include "usb/dfu/DFUDevice.h"
#include "usb/dfu/ConnectVireo_test.h"

#include "platform/darwin/VirtualClock.h"
#include "platform/firmware/sim/VireoPilotaQ7.h"
#include "platform/iokit/Backends.h"
#include "platform/iokit/sim/Bus.h"
#include "platform/iokit/usbfs/UsbfsBackend.h"
#include "platform/iokit/usbfs/test/EmulatedUsbfs.h"
#include "usb/db/USBDeviceDB.h"
#include "usb/discovery/USBDeviceFactory.h"

#include <gtest/gtest.h>

#include <optional>

using namespace ZV::ZHL2;
namespace fw = platform::firmware::sim;
namespace usbfs = platform::iokit::usbfs;

namespace {

bool const s_dfuUnderUmockdev = (usbfs::test::runUnderUmockdev(), true);

class DFUDeviceUsbfsTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(s_dfuUnderUmockdev); }
    void TearDown() override
    {
        // The next listing, on the simulated bus, terminates the services of the emulated
        // devices, and with them goes the libusb context: the next test's context starts
        // afresh in its own test bed.
        m_installedBus.reset();
        USBDeviceFactory factory;
        factory.initWithDeviceFilter(USBDeviceDB::ZVUSBDevices, false);
        platform::iokit::sim::Bus::instance().removeAll();
    }

    // A tolerant device announcing wTransferSize 6,144, more than usbfs carries.
    std::shared_ptr<platform::iokit::sim::Device> target(fw::Mode mode = fw::Mode::Dfu)
    {
        fw::VireoPilotaQ7::Settings s;
        s.vendorId = USBDeviceDB::VireoPilotaQ7DFU.m_vendorId;
        s.productId = USBDeviceDB::VireoPilotaQ7DFU.m_productId;
        s.mode = mode;
        s.wDetachTimeOut = 20;
        s.dfu.bmAttributes = fw::dfu::bitCanDnload | fw::dfu::bitManifestationTolerant;
        s.dfu.wTransferSize = 6144;
        s.dfu.validImage = image;
        return fw::VireoPilotaQ7::create(s);
    }

    void connect(DFUDevice& dfu, fw::Mode mode = fw::Mode::Dfu) { test::connectVireo(dfu, mode); }

    std::vector<unsigned char> image = std::vector<unsigned char>(10000, 0x6B);
    platform::darwin::VirtualClock m_clock;
    platform::darwin::ScopedClock m_installedClock{m_clock};
    usbfs::test::EmulatedUsbfs m_usbfs;
    std::unique_ptr<platform::iokit::backend::Bus> m_bus = usbfs::makeBus(false);
    std::optional<platform::iokit::ScopedBus> m_installedBus{std::in_place, *m_bus};
};

TEST_F(DFUDeviceUsbfsTest, TheDetachRequestReachesTheDeviceInApplicationMode)
{
    auto device = target(fw::Mode::Application);
    std::string const node = m_usbfs.add(device, 4);
    DFUDevice dfu;
    connect(dfu, fw::Mode::Application);
    ASSERT_TRUE(dfu.isConnected());
    EXPECT_EQ(dfu.dfuMode(), DFUDevice::kModeApplication);
    EXPECT_EQ(dfu.interfaceNumber(), 1);
    EXPECT_TRUE(dfu.sendDFUDetach());
    EXPECT_EQ(fw::VireoPilotaQ7::of(*device).mode(), fw::Mode::Dfu) << "reset into its update mode";
    EXPECT_EQ(m_usbfs.claims(node), 1);
    EXPECT_TRUE(m_usbfs.claimedInterfaces(node).empty());
    dfu.disconnect();
}

TEST_F(DFUDeviceUsbfsTest, DownloadsInBlocksTheBusCarriesAndTheDeviceRunsTheImage)
{
    auto device = target();
    std::string const node = m_usbfs.add(device, 2);
    DFUDevice dfu;
    connect(dfu);
    ASSERT_TRUE(dfu.isConnected());
    EXPECT_EQ(dfu.dfuMode(), DFUDevice::kModeDFU);
    EXPECT_EQ(dfu.wTransferSize(), 6144);
    EXPECT_EQ(dfu.maxControlTransferLength(), 4096u);
    EXPECT_EQ(dfu.deviceInfo().m_serialNumber, "VPQ7-000001");

    DFU::GetStatus status;
    ASSERT_TRUE(dfu.writeImage(image.data(), static_cast<unsigned>(image.size()), status));
    std::vector<std::pair<int, int>> blocks;
    for (auto const& r : m_usbfs.requests(node))
        if (r.bmRequestType == 0x21 && r.bRequest == fw::dfu::DNLOAD)
            blocks.emplace_back(r.wValue, r.wLength);
    EXPECT_EQ(blocks, (std::vector<std::pair<int, int>>{{0, 4096}, {1, 4096}, {2, 1808}, {3, 0}}));
    EXPECT_TRUE(m_usbfs.claimedInterfaces(node).empty());

    // Back to application mode by the XMOS request: the firmware runs the new image.
    EXPECT_TRUE(dfu.returnToAPPMode());
    dfu.disconnect();
    auto& firmware = fw::VireoPilotaQ7::of(*device);
    EXPECT_EQ(firmware.installedImage(), image);
    EXPECT_EQ(firmware.runningVersion(), 0x0037);
}

TEST_F(DFUDeviceUsbfsTest, ADeviceThatVanishesDuringTheDownloadFailsItWithNothingInstalled)
{
    auto device = target();
    std::string const node = m_usbfs.add(device, 3);
    DFUDevice dfu;
    connect(dfu);
    ASSERT_TRUE(dfu.isConnected());
    // Gone after the first block and its status poll.
    m_usbfs.vanish(node, 2);
    DFU::GetStatus status;
    EXPECT_FALSE(dfu.writeImage(image.data(), static_cast<unsigned>(image.size()), status));
    int blocks = 0;
    for (auto const& r : m_usbfs.requests(node))
        blocks += r.bRequest == fw::dfu::DNLOAD;
    EXPECT_EQ(blocks, 1);
    auto& firmware = fw::VireoPilotaQ7::of(*device);
    EXPECT_TRUE(firmware.installedImage().empty());
    EXPECT_TRUE(firmware.pendingImage().empty());
    dfu.disconnect();
}

} // namespace
