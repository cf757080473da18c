#include "updater/VPQ7_ALL/VPQ7UpdaterUpgradeLogic.h"

#include "platform/darwin/test/WaitUntil.h"
#include "platform/firmware/sim/VireoPilotaQ7.h"
#include "platform/iokit/sim/SimBusTesting.h"
#include "updater/VPQ7_ALL/VireoPilotaQ7Firmware.h"
#include "usb/db/USBDeviceDB.h"

#include <gtest/gtest.h>

#include <boost/thread/thread.hpp>

using namespace std::chrono_literals;
using ZV::VPQ7UpdaterUpgradeLogic;
namespace sim = platform::iokit::sim;
namespace fw = platform::firmware::sim;
using sim::Bus;
using platform::darwin::test::waitUntil;

namespace {

// A whole update on the simulated bus, in real time: the worker and the clock's ticker are
// threads, slow under sanitizers on a busy machine.
constexpr auto kUpdateLimit = 120s;
void yield() { boost::this_thread::yield(); }

constexpr std::uint8_t kTolerantXmos = fw::dfu::bitCanDnload | fw::dfu::bitManifestationTolerant;
constexpr std::uint8_t kWillDetach = fw::dfu::bitCanDnload | fw::dfu::bitWillDetach;

fw::VireoPilotaQ7::Settings target(std::uint8_t attributes, fw::Mode mode = fw::Mode::Application)
{
    fw::VireoPilotaQ7::Settings s;
    s.vendorId = ZV::ZHL2::USBDeviceDB::VireoPilotaQ7DFU.m_vendorId;
    s.productId = ZV::ZHL2::USBDeviceDB::VireoPilotaQ7DFU.m_productId;
    s.mode = mode;
    s.installedVersion = 0x0036;
    s.wDetachTimeOut = 20;
    s.dfu.bmAttributes = attributes;
    s.dfu.wTransferSize = 4096;
    s.dfu.validImage.assign(ZV::FW::VireoPilotaQ7.begin(), ZV::FW::VireoPilotaQ7.end());
    return s;
}

struct Info {
    ZV::ZHL2::USBDeviceInfo info;
    std::string installed;
    std::string newest;
    bool updateAvailable = false;
};

Info infoOf(VPQ7UpdaterUpgradeLogic& logic)
{
    Info i;
    logic.getDeviceInfo(i.info, i.installed, i.newest, i.updateAvailable);
    return i;
}

// The road of one update as the wizard drives it: connect, switch into update mode, download
// on the worker, wait for its result, find the device again (once more after 5 s) and compare
// versions. Returns the worker's result (or 0 when none was started) and whether the wizard
// would report success.
struct Outcome {
    std::int32_t result = 0;
    bool started = false;
    bool success = false;
};

Outcome runUpdate()
{
    Outcome outcome;
    std::atomic<std::int32_t> result{0};
    {
        VPQ7UpdaterUpgradeLogic logic;
        if (!logic.connectInNormalMode() || !infoOf(logic).updateAvailable || !logic.resetIntoUpdateMode())
            return outcome;
        outcome.started = logic.performUpdate(result);
        // A question of the worker polls it 50 times on the auto-advancing clock: asked without a
        // pause, the main thread would take a core from the worker it waits for.
        if (!waitUntil([&] { return !logic.isUpdateRunning(); }, kUpdateLimit, [] { boost::this_thread::sleep_for(boost::chrono::milliseconds(1)); })) {
            ADD_FAILURE() << "the update did not end";
            logic.applicationCloseRequest();
            return outcome;
        }
        outcome.result = result.load(std::memory_order_acquire);
    }
    if (outcome.result != 1)
        return outcome;
    VPQ7UpdaterUpgradeLogic wizard;
    if (!wizard.connectInNormalMode()) {
        platform::darwin::sleepFor(5s);
        wizard.connectInNormalMode();
    }
    outcome.success = wizard.device().isConnected() && infoOf(wizard).installed == "0.3.7";
    return outcome;
}

class UpgradeLogicTest : public sim::SimBusTest {
protected:
    std::shared_ptr<sim::Device> plug(fw::VireoPilotaQ7::Settings const& settings)
    {
        auto device = fw::VireoPilotaQ7::create(settings);
        device->plug();
        return device;
    }

    static int count(sim::Device const& device, std::uint8_t bRequest)
    {
        int n = 0;
        for (auto const& r : device.requestLog())
            n += r.setup.bRequest == bRequest && (r.setup.bmRequestType & 0x60) == 0x20;
        return n;
    }

public:
    static bool runsTheCarriedFirmware(sim::Device& device)
    {
        auto& firmware = fw::VireoPilotaQ7::of(device);
        auto const image = firmware.installedImage();
        return firmware.mode() == fw::Mode::Application && firmware.runningVersion() == 0x0037 &&
               std::equal(image.begin(), image.end(), ZV::FW::VireoPilotaQ7.begin(), ZV::FW::VireoPilotaQ7.end());
    }
};

TEST_F(UpgradeLogicTest, FindsNothingWithoutTarget)
{
    VPQ7UpdaterUpgradeLogic logic;
    EXPECT_FALSE(logic.connectInNormalMode());
    auto const i = infoOf(logic);
    EXPECT_EQ(i.newest, "0.3.7");
    EXPECT_FALSE(i.updateAvailable);
}

TEST_F(UpgradeLogicTest, ReportsInstalledVersionAgainstTheCarriedOne)
{
    struct Case {
        std::uint16_t bcd;
        fw::Mode mode;
        char const* installed;
        bool updateAvailable;
        std::uint16_t dfuModeRelease = 0x0500; // what the boot loader reports in update mode
    };
    for (auto const& c : {Case{0x0036, fw::Mode::Application, "0.3.6", true},
                          Case{0x0037, fw::Mode::Application, "0.3.7", false},
                          Case{0x0102, fw::Mode::Application, "1.0.2", false},
                          // Only the boot loader's release in update mode counts as 0.0.1:
                          // newer firmware in application mode is never offered the older one.
                          Case{0x0500, fw::Mode::Application, "5.0.0", false},
                          Case{0x0612, fw::Mode::Application, "6.1.2", false},
                          Case{0x0036, fw::Mode::Dfu, "0.0.1", true},
                          Case{0x0036, fw::Mode::Dfu, "0.0.1", true, 0x0612},
                          Case{0x0036, fw::Mode::Dfu, "4.15.15", false, 0x04FF}}) {
        SCOPED_TRACE(std::to_string(c.bcd) + (c.mode == fw::Mode::Dfu ? " in update mode" : " in application mode"));
        Bus::instance().removeAll();
        auto s = target(kTolerantXmos, c.mode);
        s.installedVersion = c.bcd;
        s.dfuModeRelease = c.dfuModeRelease;
        auto device = plug(s);
        VPQ7UpdaterUpgradeLogic logic;
        ASSERT_TRUE(logic.connectInNormalMode());
        auto const i = infoOf(logic);
        EXPECT_EQ(i.installed, c.installed);
        EXPECT_EQ(i.updateAvailable, c.updateAvailable);
        EXPECT_EQ(i.info.m_serialNumber, "VPQ7-000001");
    }
}

TEST_F(UpgradeLogicTest, DeviceAlreadyInUpdateModeIsNotDetached)
{
    auto device = plug(target(kTolerantXmos, fw::Mode::Dfu));
    VPQ7UpdaterUpgradeLogic logic;
    ASSERT_TRUE(logic.connectInNormalMode());
    EXPECT_TRUE(logic.resetIntoUpdateMode());
    EXPECT_EQ(count(*device, fw::dfu::XMOS_RESETINTODFU) + count(*device, fw::dfu::DETACH), 0);
}

TEST_F(UpgradeLogicTest, TransferSizeZeroIsNoUpdateMode)
{
    auto s = target(kTolerantXmos);
    s.dfu.wTransferSize = 0;
    auto device = plug(s);
    VPQ7UpdaterUpgradeLogic logic;
    ASSERT_TRUE(logic.connectInNormalMode());
    EXPECT_FALSE(logic.resetIntoUpdateMode());
}

TEST_F(UpgradeLogicTest, NoUpdateWithoutUpdateMode)
{
    auto device = plug(target(kTolerantXmos));
    VPQ7UpdaterUpgradeLogic logic;
    ASSERT_TRUE(logic.connectInNormalMode());
    std::atomic<std::int32_t> result{5};
    auto const start = m_clock.now();
    EXPECT_FALSE(logic.isUpdateRunning());
    EXPECT_EQ(m_clock.now(), start);
    EXPECT_FALSE(logic.performUpdate(result));
    EXPECT_EQ(result.load(), -1);
    EXPECT_FALSE(logic.isUpdateRunning());
}

TEST_F(UpgradeLogicTest, TolerantDeviceWithXmosRequestsIsUpdated)
{
    auto device = plug(target(kTolerantXmos));
    auto const outcome = runUpdate();
    EXPECT_EQ(outcome.result, 1);
    EXPECT_TRUE(outcome.success);
    EXPECT_TRUE(runsTheCarriedFirmware(*device));
    EXPECT_EQ(count(*device, fw::dfu::XMOS_RESETINTODFU), 1);
    EXPECT_EQ(count(*device, fw::dfu::XMOS_RESETFROMDFU), 1);
    EXPECT_EQ(count(*device, fw::dfu::DETACH), 0);
    EXPECT_EQ(count(*device, fw::dfu::ABORT), 0);
}

TEST_F(UpgradeLogicTest, DeviceThatIsNotTolerantWithDetachIsUpdated)
{
    auto device = plug(target(kWillDetach));
    auto const outcome = runUpdate();
    EXPECT_EQ(outcome.result, 1);
    EXPECT_TRUE(outcome.success);
    EXPECT_TRUE(runsTheCarriedFirmware(*device));
    // Detached once into DFU mode; it came back by itself after manifestation.
    EXPECT_EQ(count(*device, fw::dfu::DETACH), 1);
    EXPECT_EQ(count(*device, fw::dfu::XMOS_RESETINTODFU) + count(*device, fw::dfu::XMOS_RESETFROMDFU), 0);
}

TEST_F(UpgradeLogicTest, DeviceBackInApplicationModeStaysThereWhenItsDfuQueryFails)
{
    // It resets itself at the end of manifestation and comes back with the new firmware, but
    // refuses the first read of its configuration: its DFU interface is not known then.
    auto device = plug(target(kWillDetach));
    fw::VireoPilotaQ7::of(*device).inject({fw::Fault::NoConfigurationOnce, fw::dfu::DNLOAD, 1});
    auto const outcome = runUpdate();
    EXPECT_EQ(outcome.result, 1);
    EXPECT_TRUE(outcome.success);
    EXPECT_TRUE(runsTheCarriedFirmware(*device));
    // Detached once into DFU mode, never sent back.
    EXPECT_EQ(count(*device, fw::dfu::DETACH), 1);
}

TEST_F(UpgradeLogicTest, FailedWriteIsAbortedAndReturnsToApplicationMode)
{
    auto device = plug(target(kTolerantXmos));
    fw::VireoPilotaQ7::of(*device).inject({fw::Fault::ErrorStatus, fw::dfu::DNLOAD, 3});
    auto const outcome = runUpdate();
    EXPECT_EQ(outcome.result, -2);
    EXPECT_FALSE(outcome.success);
    EXPECT_EQ(count(*device, fw::dfu::ABORT), 1);
    EXPECT_EQ(count(*device, fw::dfu::XMOS_RESETFROMDFU), 1);
    m_clock.sleepFor(2s);
    EXPECT_EQ(fw::VireoPilotaQ7::of(*device).mode(), fw::Mode::Application);
    EXPECT_EQ(fw::VireoPilotaQ7::of(*device).runningVersion(), 0x0036);
}

TEST_F(UpgradeLogicTest, SecondTargetNeverReplacesTheConnectedOne)
{
    auto first = plug(target(kTolerantXmos));
    auto s = target(kTolerantXmos);
    s.serialNumber = "VPQ7-000002";
    auto second = plug(s);
    VPQ7UpdaterUpgradeLogic logic;
    ASSERT_TRUE(logic.connectInNormalMode());
    EXPECT_EQ(infoOf(logic).info.m_serialNumber, "VPQ7-000001");
    ASSERT_TRUE(logic.connectInNormalMode());
    EXPECT_EQ(infoOf(logic).info.m_serialNumber, "VPQ7-000001");
}

TEST_F(UpgradeLogicTest, RunningWorkerIsNeverReplacedAndStopsAtItsFinalWait)
{
    platform::darwin::VirtualClock manual(platform::darwin::VirtualClock::Mode::Manual);
    platform::darwin::ScopedClock installed(manual);
    auto device = plug(target(kTolerantXmos, fw::Mode::Dfu));
    auto& firmware = fw::VireoPilotaQ7::of(*device);
    VPQ7UpdaterUpgradeLogic logic;
    ASSERT_TRUE(logic.connectInNormalMode());
    std::atomic<std::int32_t> result{7};
    ASSERT_TRUE(logic.performUpdate(result));
    EXPECT_EQ(result.load(), 0);
    std::atomic<std::int32_t> second{7};
    EXPECT_FALSE(logic.performUpdate(second));
    EXPECT_EQ(second.load(), 7);

    // Time passes in three phases. Until the firmware is back in application mode, whenever
    // someone waits. During the close request, only while both the worker and the main thread
    // wait, so that time cannot run on while the main thread is about to interrupt the worker.
    // After it, whenever someone waits again (the worker is interrupted by then).
    enum Phase { Updating, Closing, Closed };
    std::atomic<Phase> phase{Updating};
    std::atomic<bool> ticking{true};
    boost::thread ticker([&] {
        while (ticking) {
            int const waiting = manual.sleepers();
            bool const advance = phase == Closing ? waiting == 2
                                 : phase == Updating ? waiting > 0 && firmware.mode() != fw::Mode::Application
                                                     : waiting > 0;
            if (advance)
                manual.advance(1ms);
            boost::this_thread::yield();
        }
    });
    bool const backInApplicationMode = waitUntil([&] { return firmware.mode() == fw::Mode::Application; }, kUpdateLimit, yield);
    phase = Closing;
    logic.applicationCloseRequest();
    phase = Closed;
    bool const ended = waitUntil([&] { return !logic.isUpdateRunning(); }, kUpdateLimit, yield);
    ticking = false;
    ticker.join();
    ASSERT_TRUE(backInApplicationMode) << "the firmware did not come back in application mode";
    ASSERT_TRUE(ended) << "the worker did not stop";
    // Interrupted at its final wait: the download was complete, no result was stored.
    EXPECT_EQ(result.load(), 0);
    EXPECT_EQ(count(*device, fw::dfu::XMOS_RESETFROMDFU), 1);
}

TEST_F(UpgradeLogicTest, QuitDuringTheDownloadLetsTheTransferAndTheReturnFinish)
{
    platform::darwin::VirtualClock manual(platform::darwin::VirtualClock::Mode::Manual);
    platform::darwin::ScopedClock installed(manual);
    // 5,120 blocks of 64 bytes, each taken after a 1 ms poll: the download outlasts the 500 ms
    // that the close request waits before it asks the worker to stop.
    auto s = target(kTolerantXmos, fw::Mode::Dfu);
    s.dfu.wTransferSize = 64;
    auto device = plug(s);
    auto& firmware = fw::VireoPilotaQ7::of(*device);
    VPQ7UpdaterUpgradeLogic logic;
    ASSERT_TRUE(logic.connectInNormalMode());
    std::atomic<std::int32_t> result{7};
    ASSERT_TRUE(logic.performUpdate(result));

    // Time passes whenever someone waits.
    std::atomic<bool> ticking{true};
    boost::thread ticker([&] {
        while (ticking) {
            if (manual.sleepers() > 0)
                manual.advance(1ms);
            boost::this_thread::yield();
        }
    });
    bool const downloading = waitUntil([&] { return firmware.demandedPollMs() >= 10 || !logic.isUpdateRunning(); }, kUpdateLimit, yield);
    logic.applicationCloseRequest();
    EXPECT_LT(firmware.demandedPollMs(), 5120u) << "the quit came during the download";
    bool const ended = waitUntil([&] { return !logic.isUpdateRunning(); }, kUpdateLimit, yield);
    ticking = false;
    ticker.join();
    ASSERT_TRUE(downloading) << "the download did not start";
    ASSERT_GE(firmware.demandedPollMs(), 10u) << "the update ended before its download was under way";
    ASSERT_TRUE(ended) << "the worker did not stop";
    // The whole image went over and the device was returned to application mode; the worker
    // stopped at its final wait, before storing a result.
    EXPECT_TRUE(runsTheCarriedFirmware(*device));
    EXPECT_EQ(count(*device, fw::dfu::XMOS_RESETFROMDFU), 1);
    EXPECT_EQ(count(*device, fw::dfu::ABORT), 0);
    EXPECT_EQ(result.load(), 0);
}

bool isTheCarriedImage(std::vector<unsigned char> const& image)
{
    return std::equal(image.begin(), image.end(), ZV::FW::VireoPilotaQ7.begin(), ZV::FW::VireoPilotaQ7.end());
}

// What a run of the update must leave behind, whatever went wrong in it: never a part of an
// image; result 1 only when the device holds the whole image (and runs it whenever it came
// back to application mode; a device that keeps its old firmware at its reset is the
// exception); success only
// when it runs the new firmware; and after a failed run a device that is on the bus is
// recoverable: its old firmware in application mode, or DFU mode ready for another attempt,
// which succeeds once the fault has passed.
void expectSafeOutcome(sim::Device& device, Outcome const& outcome, bool deviceKeepsOldFirmware)
{
    // Any re-enumeration under way ends.
    platform::darwin::sleepFor(60s);
    auto& firmware = fw::VireoPilotaQ7::of(device);
    auto const installed = firmware.installedImage();
    EXPECT_TRUE(installed.empty() || isTheCarriedImage(installed)) << "runs a part of an image";
    // A device that keeps its old firmware at its reset drops the whole image it had taken.
    if (outcome.result == 1 && !deviceKeepsOldFirmware) {
        EXPECT_TRUE(isTheCarriedImage(installed) || isTheCarriedImage(firmware.pendingImage()))
            << "result 1 without the whole image on the device";
        if (firmware.mode() == fw::Mode::Application) {
            EXPECT_TRUE(UpgradeLogicTest::runsTheCarriedFirmware(device));
        }
    }
    if (outcome.success) {
        EXPECT_TRUE(UpgradeLogicTest::runsTheCarriedFirmware(device));
    }
    if (outcome.success || !device.attached())
        return;
    if (firmware.mode() == fw::Mode::Application) {
        EXPECT_TRUE((installed.empty() && firmware.runningVersion() == 0x0036) ||
                    UpgradeLogicTest::runsTheCarriedFirmware(device))
            << "application mode, but neither the old firmware nor the new";
        return;
    }
    device.clearFaults();
    firmware.clearFaults();
    EXPECT_TRUE(runUpdate().success) << "left in DFU mode, but another attempt fails";
}

// Every fault kind at every request of a full update.
void sweepFaults(std::uint8_t attributes)
{
    std::size_t requests = 0;
    unsigned firmwareRequests = 0;
    {
        auto device = fw::VireoPilotaQ7::create(target(attributes));
        device->plug();
        ASSERT_TRUE(runUpdate().success);
        for (auto const& r : device->requestLog()) {
            ++requests;
            firmwareRequests += !(r.setup.bmRequestType == 0x80 && r.setup.bRequest == 6);
        }
        Bus::instance().removeAll();
    }
    auto check = [&](std::shared_ptr<sim::Device> const& device, std::string const& what, bool keepsOldFirmware) {
        device->plug();
        auto const outcome = runUpdate();
        SCOPED_TRACE(what);
        if (outcome.started) {
            EXPECT_TRUE(outcome.result == 1 || outcome.result == -1 || outcome.result == -2) << outcome.result;
        }
        expectSafeOutcome(*device, outcome, keepsOldFirmware);
        Bus::instance().removeAll();
    };
    for (std::size_t at = 0; at < requests; ++at) {
        for (auto kind : {sim::Fault::Kind::Stall, sim::Fault::Kind::Timeout, sim::Fault::Kind::Vanish}) {
            auto device = fw::VireoPilotaQ7::create(target(attributes));
            device->injectFault(sim::Fault(kind).after(static_cast<int>(at)));
            check(device,
                  std::string(kind == sim::Fault::Kind::Stall     ? "stall"
                              : kind == sim::Fault::Kind::Timeout ? "time-out"
                                                                  : "vanish") +
                      " at request " + std::to_string(at),
                  false);
        }
    }
    for (unsigned at = 1; at <= firmwareRequests; ++at) {
        for (auto fault : {fw::Fault::ErrorStatus, fw::Fault::StayBusy, fw::Fault::NeverReturns, fw::Fault::OtherSerial,
                           fw::Fault::OldVersion, fw::Fault::NoDfuMode}) {
            auto device = fw::VireoPilotaQ7::create(target(attributes));
            fw::VireoPilotaQ7::of(*device).inject({fault, std::nullopt, at});
            check(device, "firmware fault " + std::to_string(static_cast<int>(fault)) + " at request " + std::to_string(at),
                  fault == fw::Fault::OldVersion);
        }
    }
}

TEST_F(UpgradeLogicTest, FaultSweepTolerantDeviceWithXmosRequests) { sweepFaults(kTolerantXmos); }

TEST_F(UpgradeLogicTest, FaultSweepDeviceThatIsNotTolerantWithDetach) { sweepFaults(kWillDetach); }

} // namespace
