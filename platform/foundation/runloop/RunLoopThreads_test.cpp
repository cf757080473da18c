// Run loops of other threads, and sources that owners signal from any thread.

#include "platform/foundation/runloop/CFRunLoop.h"

#include "platform/darwin/test/WaitUntil.h"
#include "platform/foundation/runloop/test/VirtualTimeTest.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <barrier>
#include <fstream>
#include <future>
#include <string>
#include <thread>
#include <vector>

using namespace platform::foundation;
using platform::darwin::test::waitUntil;
using namespace std::chrono_literals;

namespace {

// Whether a thread of this process sleeps (state S: blocked in a wait).
bool runLoopThreadsTestSleeps(pid_t task)
{
    std::ifstream stat("/proc/self/task/" + std::to_string(task) + "/stat");
    std::string line;
    std::getline(stat, line);
    auto const afterName = line.rfind(") ");
    return afterName != std::string::npos && line.compare(afterName + 2, 1, "S") == 0;
}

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

TEST_F(RunLoopThreads, ASourceMovedToAnotherLoopIsPerformedAndHeldByTheNewLoopOnly)
{
    std::atomic<int> performedOnMain{0}, performedOnWorker{0}, firstTurnsOnMain{0}, firstTurnsOnWorker{0};
    std::atomic<bool> moved{false}, done{false};
    auto const onMain = [] { return isMainThread(); };
    auto source = std::make_shared<RunLoopSource>([&] { ++(onMain() ? performedOnMain : performedOnWorker); },
                                                  [&] { ++(onMain() ? firstTurnsOnMain : firstTurnsOnWorker); });
    std::weak_ptr<RunLoopSource> const held = source;
    CFRunLoopAddSource(CFRunLoopGetCurrent(), source.get(), kCFRunLoopDefaultMode);
    std::promise<std::shared_ptr<RunLoop>> made;
    std::thread worker([&] {
        made.set_value(RunLoop::current().shared_from_this());
        waitUntil([&] { return moved.load(); });
        waitUntil([&] { return performedOnWorker > 0; }, platform::darwin::test::kWaitLimit, turnCurrent);
        source->invalidate();
        done = true;
    });
    std::shared_ptr<RunLoop> const workerLoop = made.get_future().get();
    CFRunLoopAddSource(workerLoop.get(), source.get(), kCFRunLoopDefaultMode); // before the main loop turned
    EXPECT_EQ(source->runLoop(), workerLoop);
    source->signal();
    moved = true;
    waitUntil([&] { return done.load(); }, platform::darwin::test::kWaitLimit, [&] { turn(); });
    worker.join();
    turn();
    EXPECT_EQ(performedOnWorker, 1);
    EXPECT_EQ(firstTurnsOnWorker, 1);
    EXPECT_EQ(performedOnMain, 0) << "the loop it left performed it";
    EXPECT_EQ(firstTurnsOnMain, 0) << "the loop it left still served it";
    source.reset();
    EXPECT_TRUE(held.expired()) << "a loop still holds the source";
}

TEST_F(RunLoopThreads, ASourceAddedToSeveralLoopsAtOnceEndsUpInOneOnly)
{
    // Threads add the same source to their own loops at the same moment, round after round;
    // then each turns its loop once. Only one of them may serve it, and none may hold it once it
    // is invalidated. Four threads, so that two of them run at once even on a busy machine.
    constexpr int kThreads = 4;
    constexpr int kRounds = 5000;
    std::atomic<int> firstTurns{0};
    std::shared_ptr<RunLoopSource> source;
    std::weak_ptr<RunLoopSource> held;
    int inSeveralLoops = 0, heldAfterInvalidate = 0;
    auto const nextRound = [&]() noexcept {
        if (source) {
            inSeveralLoops += firstTurns != 1;
            source->invalidate();
            source.reset();
            heldAfterInvalidate += !held.expired();
        }
        firstTurns = 0;
        source = std::make_shared<RunLoopSource>([] {}, [&] { ++firstTurns; });
        held = source;
    };
    nextRound();
    std::barrier added(kThreads);
    std::barrier turned(kThreads, nextRound);
    std::atomic<int> ready{0};
    auto const adder = [&] {
        for (int round = 1; round <= kRounds; ++round) {
            // All spin to the same moment: a barrier alone wakes one thread well after another.
            ++ready;
            while (ready < kThreads * round)
                std::this_thread::yield();
            RunLoop::current().addSource(source, kCFRunLoopDefaultMode);
            added.arrive_and_wait();
            turnCurrent();
            turned.arrive_and_wait();
        }
    };
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i)
        threads.emplace_back(adder);
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(inSeveralLoops, 0) << "rounds in which more than one loop served the source";
    EXPECT_EQ(heldAfterInvalidate, 0) << "rounds in which a loop held the source after invalidate()";
}

TEST_F(RunLoopThreads, ASignalFromAnotherThreadWakesALoopWaitingWithoutADeadlineAtOnce)
{
    // The worker's loop waits with neither a limit nor a timer; each signal comes once the
    // worker sleeps in that wait, so only the wake-up can end it.
    constexpr int kSignals = 20;
    std::atomic<int> performed{0};
    std::atomic<bool> waiting{false};
    std::atomic<pid_t> workerTask{0};
    auto source = std::make_shared<RunLoopSource>([&] { ++performed; });
    std::promise<std::shared_ptr<RunLoop>> made;
    std::thread worker([&] {
        workerTask = static_cast<pid_t>(::gettid());
        RunLoop& loop = RunLoop::current();
        made.set_value(loop.shared_from_this());
        CFRunLoopAddSource(&loop, source.get(), kCFRunLoopDefaultMode);
        int const observer = loop.addBeforeWaitingObserver([&] { waiting = true; });
        while (performed < kSignals && loop.runMode(kCFRunLoopDefaultMode, std::nullopt, true) != RunLoop::Result::Stopped) {
        }
        loop.removeObserver(observer);
        source->invalidate();
    });
    std::shared_ptr<RunLoop> const workerLoop = made.get_future().get();
    bool woken = true;
    for (int i = 1; i <= kSignals && woken; ++i) {
        ASSERT_TRUE(waitUntil([&] { return waiting.load() && runLoopThreadsTestSleeps(workerTask); }));
        waiting = false;
        source->signal();
        woken = waitUntil([&] { return performed == i; });
    }
    workerLoop->stop(); // ends the wait if a wake-up was lost
    worker.join();
    EXPECT_TRUE(woken) << "a signal did not end the wait: " << performed << " of " << kSignals << " performed";
}

TEST_F(RunLoopThreads, ASourceAddedFromACallPostedOnItsOwnLoopGetsItsFirstTurnAtOnce)
{
    // The loop has an hour to sleep toward a timer: the first turn must not wait for it.
    std::optional<TimePoint> firstTurn;
    auto source = std::make_shared<RunLoopSource>([] {}, [&] { firstTurn = platform::darwin::now(); });
    TimePoint const start = platform::darwin::now();
    RunLoop::main().perform([&] { CFRunLoopAddSource(CFRunLoopGetCurrent(), source.get(), kCFRunLoopDefaultMode); });
    RunLoop::main().addTimer(std::make_shared<RunLoopTimer>(start + 1h, [] { RunLoop::main().stop(); }), kCFRunLoopDefaultMode);
    RunLoop::main().run();
    source->invalidate();
    ASSERT_TRUE(firstTurn.has_value()) << "no first turn before the timer";
    EXPECT_EQ(std::chrono::duration_cast<std::chrono::seconds>(*firstTurn - start).count(), 0) << "seconds waited";
}

} // namespace
