// Discovery on several threads: a factory is called back on the thread that started it only
// (synchronously during a scan, later from that thread's run loop), a one-shot scan opens no bus
// watch, a callback may stop or restart its factory, and the watch stands exactly while a
// factory watches, whatever threads start and stop them at once.

#include "usb/discovery/USBDeviceFactory.h"

#include "usb/db/USBDeviceDB.h"
#include "usb/discovery/WatchRecorder_test.h"

#include "platform/darwin/test/WaitUntil.h"
#include "platform/iokit/sim/SimBusTesting.h"
#include "platform/iokit/sim/StandardDevice.h"

#include <gtest/gtest.h>

#include <atomic>
#include <barrier>
#include <thread>

using namespace ZV::ZHL2;
namespace iokit = platform::iokit;
namespace sim = platform::iokit::sim;
namespace fd = platform::foundation;
using platform::darwin::test::waitUntil;
using namespace std::chrono_literals;

namespace {

class DiscoveryThreads : public sim::SimBusTest {
protected:
    void SetUp() override
    {
        SimBusTest::SetUp();
        fd::RunLoop::main().reset();
        m_idle = iokit::IOKitOutstandingObjects();
    }
    void TearDown() override
    {
        EXPECT_EQ(iokit::IOKitOutstandingObjects(), m_idle) << "stopping released everything";
        EXPECT_EQ(sim::Bus::instance().listenerCount(), 0u) << "no watch left behind";
        fd::RunLoop::main().reset();
        SimBusTest::TearDown();
    }

    std::shared_ptr<sim::Device> vireo(std::uint16_t product = USBDeviceDB::kVireoPilotaQ7ProductId)
    {
        return sim::makeStandardDevice({USBDeviceDB::kVendorId, product, 1}, {u"Zavel", u"Vireo", u"SN"});
    }
    std::shared_ptr<sim::Device> plugged(std::uint16_t product = USBDeviceDB::kVireoPilotaQ7ProductId)
    {
        auto device = vireo(product);
        device->plug();
        return device;
    }
    static bool watching() { return sim::Bus::instance().listenerCount() != 0; }
    // One turn of the calling thread's loop in the default mode.
    static void turn() { fd::RunLoop::current().runMode(fd::kCFRunLoopDefaultMode, platform::darwin::now(), false); }
    static bool runMainUntil(std::function<bool()> const& done, std::chrono::seconds patience = 20s)
    {
        return test::WatchRecorder::runUntil(done, patience);
    }

    static USBDeviceFilter other() { return {eUSBDeviceTypeVendor, "", "IOUSBDevice", USBDeviceDB::kVendorId, 0x4440}; }

private:
    std::size_t m_idle = 0;
};

// Counts a factory's calls by thread, and those that come after its scan has returned.
struct ThreadTally {
    std::atomic<std::thread::id> owner;
    std::atomic<bool> inScan{false};
    std::atomic<int> onOwner{0}, elsewhere{0}, afterReturn{0};

    void note()
    {
        ++(std::this_thread::get_id() == owner ? onOwner : elsewhere);
        if (!inScan)
            ++afterReturn;
    }
};

TEST_F(DiscoveryThreads, ADevicePluggedWhileAWorkersScanIsInItsCallbackIsNotReportedOnTheMainThread)
{
    // The main thread watches, so that its loop lists the bus when the device comes.
    USBDeviceFactory mainWatch;
    test::WatchRecorder recorder;
    recorder.attach(mainWatch);
    auto present = plugged();
    ASSERT_TRUE(mainWatch.initWithDeviceFilter(USBDeviceDB::ZVUSBDevices, true));
    turn();
    ASSERT_TRUE(watching());

    ThreadTally tally;
    std::atomic<bool> inCallback{false}, mainDone{false};
    std::thread worker([&] {
        tally.owner = std::this_thread::get_id();
        USBDeviceFactory scan;
        scan.setCallbacks(
            [&](USBDeviceOSHandle const&, USBDeviceFilter const&) {
                tally.note();
                if (std::this_thread::get_id() == tally.owner && !inCallback.exchange(true))
                    waitUntil([&] { return mainDone.load(); });
            },
            {});
        tally.inScan = true;
        scan.initWithDeviceFilter(USBDeviceDB::ZVUSBDevices, false);
        tally.inScan = false;
    });
    ASSERT_TRUE(waitUntil([&] { return inCallback.load(); }));
    auto arriving = plugged();
    EXPECT_TRUE(runMainUntil([&] { return recorder.added.size() == 2; })) << "the main thread's watch saw it";
    turn();
    mainDone = true;
    worker.join();
    EXPECT_EQ(tally.elsewhere, 0) << "the worker's factory was called on another thread";
    EXPECT_EQ(tally.afterReturn, 0);
    EXPECT_GE(tally.onOwner, 1);
    mainWatch.deInit();
}

TEST_F(DiscoveryThreads, OneShotScansOnAWorkerWhileDevicesComeAndGoAreCalledBackOnTheWorkerOnly)
{
    USBDeviceFactory mainWatch;
    test::WatchRecorder recorder;
    recorder.attach(mainWatch);
    ASSERT_TRUE(mainWatch.initWithDeviceFilter(USBDeviceDB::ZVUSBDevices, true));
    auto resident = plugged();
    turn(); // the watch stands before the others start

    ThreadTally tally;
    std::atomic<bool> workerDone{false};
    std::atomic<int> scans{0}, cycles{0}, mainTurns{0};
    std::thread plugger([&] {
        // One plug and unplug per turn of the main loop, so that it lists the bus between them.
        auto device = vireo(0x4440);
        for (int seen = 0; !workerDone;) {
            if (mainTurns == seen) {
                std::this_thread::yield();
                continue;
            }
            seen = mainTurns;
            device->plug();
            device->unplug();
            ++cycles;
        }
    });
    std::thread worker([&] {
        tally.owner = std::this_thread::get_id();
        // Until the devices have come and gone, and the main loop has turned, many times while
        // scans ran, however the threads are scheduled.
        auto const giveUp = std::chrono::steady_clock::now() + 30s;
        while (scans < 200 || (cycles < 200 && std::chrono::steady_clock::now() < giveUp)) {
            USBDeviceFactory scan;
            scan.setCallbacks([&](USBDeviceOSHandle const&, USBDeviceFilter const&) { tally.note(); },
                              [&](USBDeviceOSHandle const&, USBDeviceFilter const&) { tally.note(); });
            tally.inScan = true;
            scan.initWithDeviceFilter(USBDeviceDB::ZVUSBDevices, false);
            tally.inScan = false;
            ++scans;
        }
        workerDone = true;
    });
    bool const finished = runMainUntil([&] { ++mainTurns; return workerDone.load(); }, 60s);
    worker.join();
    plugger.join();
    ASSERT_TRUE(finished);
    EXPECT_EQ(tally.elsewhere, 0) << "calls of the worker's factories on another thread";
    EXPECT_EQ(tally.afterReturn, 0) << "calls after a scan had returned";
    EXPECT_GE(tally.onOwner, scans.load()) << "each scan reports the resident device";
    EXPECT_GE(cycles, 200) << "devices came and went while the main loop turned";
    EXPECT_EQ(recorder.offMainThread, 0);
    mainWatch.deInit();
}

TEST_F(DiscoveryThreads, AOneShotScanOpensNoWatchOnAnyThread)
{
    auto present = plugged();
    auto scanWatches = [&] {
        bool watchedDuringScan = true;
        USBDeviceFactory scan;
        scan.setCallbacks([&](USBDeviceOSHandle const&, USBDeviceFilter const&) { watchedDuringScan = watching(); }, {});
        EXPECT_TRUE(scan.initWithDeviceFilter(USBDeviceDB::ZVUSBDevices, false));
        return watchedDuringScan || watching();
    };
    EXPECT_FALSE(scanWatches()) << "main thread";
    bool onWorker = true;
    std::thread([&] { onWorker = scanWatches(); }).join();
    EXPECT_FALSE(onWorker) << "worker";
}

TEST_F(DiscoveryThreads, AWatchStartsWhenItsLoopFirstTurnsAndReportsWhatCameBefore)
{
    USBDeviceFactory factory;
    test::WatchRecorder recorder;
    recorder.attach(factory);
    ASSERT_TRUE(factory.initWithDeviceFilter(USBDeviceDB::VireoPilotaQ7DFU, true));
    EXPECT_FALSE(watching()) << "not before its loop runs";
    auto early = plugged();
    turn();
    EXPECT_TRUE(watching());
    EXPECT_EQ(recorder.added.size(), 1u) << "plugged after the start, before the watch";
    factory.deInit();
    EXPECT_FALSE(watching());
}

TEST_F(DiscoveryThreads, AWatchingFactoryOnAWorkerIsCalledBackFromTheWorkersLoop)
{
    // The watch itself reads the bus on the main loop, which runs meanwhile.
    ThreadTally tally;
    tally.inScan = true; // later reports are expected here
    std::atomic<bool> started{false}, done{false};
    std::thread worker([&] {
        tally.owner = std::this_thread::get_id();
        USBDeviceFactory factory;
        factory.setCallbacks([&](USBDeviceOSHandle const&, USBDeviceFilter const&) { tally.note(); }, {});
        factory.initWithDeviceFilter(USBDeviceDB::VireoPilotaQ7DFU, true);
        turn();
        started = true;
        waitUntil([&] { return tally.onOwner + tally.elsewhere > 0; }, platform::darwin::test::kWaitLimit,
                  [] { fd::RunLoop::current().runMode(fd::kCFRunLoopDefaultMode, platform::darwin::now() + 10ms, true); });
        factory.deInit();
        done = true;
    });
    ASSERT_TRUE(runMainUntil([&] { return started.load(); }));
    auto arriving = plugged();
    EXPECT_TRUE(runMainUntil([&] { return done.load(); }));
    worker.join();
    EXPECT_EQ(tally.onOwner, 1);
    EXPECT_EQ(tally.elsewhere, 0);
}

TEST_F(DiscoveryThreads, TheWatchStandsWhileAFactoryWatchesHoweverThreadsStartAndStopThemAtOnce)
{
    // Two threads take turns: in each round one stops its watching factory while the other, at
    // the same moment, lets its loop serve a factory it has just started.
    constexpr int kRounds = 2000;
    std::barrier round(2);
    std::atomic<int> unwatched{0};
    auto taker = [&](int self) {
        USBDeviceFactory factory;
        for (int i = 0; i < kRounds; ++i) {
            bool const starts = i % 2 == self;
            if (starts)
                factory.initWithDeviceFilter(USBDeviceDB::VireoPilotaQ7DFU, true);
            round.arrive_and_wait();
            if (starts)
                turn();
            else
                factory.deInit();
            round.arrive_and_wait();
            if (starts && !watching())
                ++unwatched;
        }
        factory.deInit();
    };
    // A third thread's scans contend for the registry's locks meanwhile, as a real program's do.
    std::atomic<int> takersDone{0};
    std::thread scanner([&] {
        while (takersDone < 2) {
            USBDeviceFactory scan;
            scan.initWithDeviceFilter(USBDeviceDB::ZVUSBDevices, false);
        }
    });
    std::thread a([&] { taker(0); ++takersDone; }), b([&] { taker(1); ++takersDone; });
    a.join();
    b.join();
    scanner.join();
    EXPECT_EQ(unwatched, 0) << "rounds that left a watching factory without a watch";
}

TEST_F(DiscoveryThreads, ADeviceThatLeavesWhileItsArrivalIsReportedIsReportedGoneWhoeverListsTheBus)
{
    // The added callback unplugs the device, and another thread's one-shot scan lists the bus
    // before the callback returns: the departure reaches the watching factory all the same.
    auto device = plugged();
    USBDeviceFactory factory;
    std::vector<unsigned> added, removed;
    int elsewhere = 0;
    auto const note = [&](std::vector<unsigned>& list, USBDeviceOSHandle const& handle) {
        elsewhere += !fd::isMainThread();
        list.push_back(handle.m_service);
    };
    factory.setCallbacks(
        [&](USBDeviceOSHandle const& handle, USBDeviceFilter const&) {
            note(added, handle);
            device->unplug();
            std::thread([] {
                USBDeviceFactory scan;
                scan.initWithDeviceFilter(USBDeviceDB::ZVUSBDevices, false);
            }).join();
        },
        [&](USBDeviceOSHandle const& handle, USBDeviceFilter const&) { note(removed, handle); });
    ASSERT_TRUE(factory.initWithDeviceFilter(USBDeviceDB::ZVUSBDevices, true));
    EXPECT_TRUE(runMainUntil([&] { return !removed.empty(); })) << "the departure was lost";
    turn();
    EXPECT_EQ(removed, added) << "each reported arrival is reported gone, once";
    EXPECT_EQ(elsewhere, 0);
    factory.deInit();
}

// A callback that stops or restarts its own factory: no crash, and no further call from the
// match it ended.
TEST_F(DiscoveryThreads, ACallbackMayStopOrRestartItsFactory)
{
    enum class Callback { Added, Removed };
    enum class Action { Stop, Restart };
    struct Case {
        char const* name;
        Callback callback;
        Action action;
    } const cases[] = {
        {"added, stop", Callback::Added, Action::Stop},
        {"added, restart", Callback::Added, Action::Restart},
        {"removed, stop", Callback::Removed, Action::Stop},
        {"removed, restart", Callback::Removed, Action::Restart},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        auto a = plugged();
        auto b = plugged();
        auto otherDevice = plugged(other().m_productId);
        USBDeviceFactory factory;
        int firstMatchCalls = 0, otherAdded = 0;
        auto act = [&] {
            if (c.action == Action::Stop)
                factory.deInit();
            else
                factory.initWithDeviceFilter(other(), true);
        };
        factory.setCallbacks(
            [&](USBDeviceOSHandle const&, USBDeviceFilter const& filter) {
                if (filter.m_productId == other().m_productId) {
                    ++otherAdded;
                    return;
                }
                ++firstMatchCalls;
                if (c.callback == Callback::Added)
                    act();
            },
            [&](USBDeviceOSHandle const&, USBDeviceFilter const& filter) {
                if (filter.m_productId == other().m_productId)
                    return;
                ++firstMatchCalls;
                act();
            });
        EXPECT_TRUE(factory.initWithDeviceFilter(USBDeviceDB::VireoPilotaQ7DFU, true));
        if (c.callback == Callback::Removed) {
            EXPECT_EQ(firstMatchCalls, 2);
            firstMatchCalls = 0;
            turn();
            a->unplug();
            b->unplug(); // both in one listing: the second is still in the iterator
            EXPECT_TRUE(runMainUntil([&] { return firstMatchCalls > 0; }));
        }
        turn();
        EXPECT_EQ(firstMatchCalls, 1) << "no call after the stop or restart";
        EXPECT_EQ(factory.isInitialised(), c.action == Action::Restart);
        if (c.action == Action::Restart) {
            EXPECT_EQ(otherAdded, 1) << "the new match reports its device";
            auto late = plugged(other().m_productId);
            EXPECT_TRUE(runMainUntil([&] { return otherAdded == 2; })) << "and watches";
        }
        auto again = plugged();
        turn();
        turn();
        EXPECT_EQ(firstMatchCalls, 1);
        factory.deInit();
        sim::Bus::instance().removeAll();
    }
}

} // namespace
