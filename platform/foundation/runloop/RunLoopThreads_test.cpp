// Run loops of other threads, and sources that owners signal from any thread.

#include "platform/foundation/runloop/CFRunLoop.h"

#include "platform/darwin/test/WaitUntil.h"
#include "platform/foundation/runloop/test/VirtualTimeTest.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>

using namespace platform::foundation;
using platform::darwin::test::waitUntil;
using namespace std::chrono_literals;

namespace {

class RunLoopThreads : public platform::foundation::testing::VirtualTimeTest {
protected:
    // One turn of the calling thread's loop in the default mode.
    static void turnCurrent() { RunLoop::current().runMode(kCFRunLoopDefaultMode, platform::darwin::now(), false); }
};

TEST_F(RunLoopThreads, EachThreadHasALoopOfItsOwnThatOnlyItRuns)
{
    EXPECT_EQ(&RunLoop::current(), &RunLoop::main());
    EXPECT_EQ(CFRunLoopGetCurrent(), &RunLoop::main());
    std::promise<std::shared_ptr<RunLoop>> made;
    std::atomic<bool> posted{false}, stop{false};
    std::atomic<int> ranOnWorker{0}, ranElsewhere{0};
    std::thread worker([&] {
        made.set_value(RunLoop::current().shared_from_this());
        waitUntil([&] { return posted.load(); });
        while (!stop)
            RunLoop::current().runMode(kCFRunLoopDefaultMode, platform::darwin::now() + 1ms, false);
    });
    std::shared_ptr<RunLoop> workerLoop = made.get_future().get();
    EXPECT_NE(workerLoop.get(), &RunLoop::main());
    auto const note = [&, workerThread = worker.get_id()] {
        ++(std::this_thread::get_id() == workerThread ? ranOnWorker : ranElsewhere);
    };
    workerLoop->perform(note, kCFRunLoopDefaultMode);
    workerLoop->addTimer(std::make_shared<RunLoopTimer>(platform::darwin::now(), note), kCFRunLoopDefaultMode);
    turn(); // the main loop runs none of it
    posted = true;
    EXPECT_TRUE(waitUntil([&] { return ranOnWorker == 2; }));
    stop = true;
    worker.join();
    EXPECT_EQ(ranElsewhere, 0);
    // A poster that kept the loop of a thread that has ended does no harm.
    workerLoop->perform(note);
    workerLoop.reset();
}

TEST_F(RunLoopThreads, ASourceIsPerformedOnItsLoopsThreadOnceForItsSignalsAndOnlyInItsMode)
{
    int performed = 0;
    auto source = std::make_shared<RunLoopSource>([&] { ++performed; });
    source->signal(); // in no loop: not kept
    CFRunLoopAddSource(CFRunLoopGetCurrent(), source.get(), kCFRunLoopDefaultMode);
    EXPECT_EQ(source->runLoop().get(), &RunLoop::main());
    EXPECT_EQ(source->mode(), kCFRunLoopDefaultMode);
    turn();
    EXPECT_EQ(performed, 0);
    std::thread([&] { source->signal(); source->signal(); }).join();
    RunLoop::main().runMode(NSModalPanelRunLoopMode, platform::darwin::now(), false);
    EXPECT_EQ(performed, 0) << "not in another mode";
    turn();
    EXPECT_EQ(performed, 1);
    CFRunLoopRemoveSource(CFRunLoopGetCurrent(), source.get(), kCFRunLoopDefaultMode);
    EXPECT_EQ(source->runLoop(), nullptr);
}

TEST_F(RunLoopThreads, RemovingASourceDropsItsSignalledWork)
{
    int performed = 0;
    auto source = std::make_shared<RunLoopSource>([&] { ++performed; });
    CFRunLoopAddSource(CFRunLoopGetCurrent(), source.get(), kCFRunLoopDefaultMode);
    source->signal();
    CFRunLoopRemoveSource(CFRunLoopGetCurrent(), source.get(), kCFRunLoopDefaultMode);
    CFRunLoopAddSource(CFRunLoopGetCurrent(), source.get(), kCFRunLoopDefaultMode);
    turn();
    EXPECT_EQ(performed, 0);
    source->invalidate();
}

TEST_F(RunLoopThreads, TheFirstTurnComesOnlyWhenTheLoopTurnsWithTheSourceInItsMode)
{
    int firstTurns = 0;
    auto source = std::make_shared<RunLoopSource>([] {}, [&] { ++firstTurns; });
    // Added and removed between two turns: never served.
    CFRunLoopAddSource(CFRunLoopGetCurrent(), source.get(), kCFRunLoopDefaultMode);
    CFRunLoopRemoveSource(CFRunLoopGetCurrent(), source.get(), kCFRunLoopDefaultMode);
    turn();
    EXPECT_EQ(firstTurns, 0);
    CFRunLoopAddSource(CFRunLoopGetCurrent(), source.get(), kCFRunLoopDefaultMode);
    RunLoop::main().runMode(NSModalPanelRunLoopMode, platform::darwin::now(), false);
    EXPECT_EQ(firstTurns, 0);
    turn();
    turn();
    EXPECT_EQ(firstTurns, 1);
    source->invalidate();
}

TEST_F(RunLoopThreads, ASourceSignalledFromAnotherThreadEndsItsLoopsWait)
{
    // On the system clock: the worker's loop sleeps until the signal comes.
    platform::darwin::setClock(nullptr);
    std::atomic<int> performed{0};
    std::atomic<bool> added{false};
    auto source = std::make_shared<RunLoopSource>([&] { ++performed; });
    std::thread worker([&] {
        CFRunLoopAddSource(CFRunLoopGetCurrent(), source.get(), kCFRunLoopDefaultMode);
        added = true;
        RunLoop::current().runMode(kCFRunLoopDefaultMode, platform::darwin::now() + 20s, true);
        source->invalidate();
    });
    ASSERT_TRUE(waitUntil([&] { return added.load(); }));
    source->signal();
    worker.join();
    platform::darwin::setClock(&m_clock);
    EXPECT_EQ(performed, 1);
}

} // namespace
