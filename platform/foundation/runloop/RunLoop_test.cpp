#include "platform/foundation/runloop/RunLoop.h"

#include "platform/darwin/test/WaitUntil.h"
#include "platform/foundation/runloop/test/VirtualTimeTest.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>
#include <thread>
#include <vector>

using namespace platform::foundation;
using platform::darwin::test::waitUntil;
using namespace std::chrono_literals;

namespace {

class RunLoopTest : public platform::foundation::testing::VirtualTimeTest {
protected:
    std::shared_ptr<RunLoopTimer> timerAt(Duration after, std::function<void()> fn)
    {
        return std::make_shared<RunLoopTimer>(platform::darwin::now() + after, std::move(fn));
    }
    RunLoop& m_loop = RunLoop::main();
};

TEST_F(RunLoopTest, TimersFireInDateOrderOnTheVirtualClock)
{
    std::vector<int> fired;
    auto const start = platform::darwin::now();
    m_loop.addTimer(timerAt(80ms, [&] { fired.push_back(2); }), kCFRunLoopDefaultMode);
    m_loop.addTimer(timerAt(40ms, [&] { fired.push_back(1); }), kCFRunLoopCommonModes);
    m_loop.addTimer(timerAt(120ms, [&] { m_loop.stop(); }), kCFRunLoopDefaultMode);
    m_loop.run();
    EXPECT_EQ(fired, (std::vector<int>{1, 2}));
    EXPECT_GE(platform::darwin::now() - start, 120ms);
}

TEST_F(RunLoopTest, InvalidatedTimerNeverFires)
{
    bool fired = false;
    auto t = timerAt(10ms, [&] { fired = true; });
    m_loop.addTimer(t, kCFRunLoopDefaultMode);
    t->invalidate();
    EXPECT_EQ(m_loop.runMode(kCFRunLoopDefaultMode, platform::darwin::now() + 50ms, false), RunLoop::Result::TimedOut);
    EXPECT_FALSE(fired);
}

TEST_F(RunLoopTest, CommonModesKeepTickingInsideAModalRunButDefaultOnlyTimersWait)
{
    std::vector<std::string> fired;
    m_loop.addTimer(timerAt(10ms, [&] { fired.push_back("default"); }), kCFRunLoopDefaultMode);
    m_loop.addTimer(timerAt(20ms, [&] { fired.push_back("common"); }), kCFRunLoopCommonModes);
    m_loop.addTimer(timerAt(30ms, [&] { m_loop.stop(); }), NSModalPanelRunLoopMode);
    EXPECT_EQ(m_loop.runMode(NSModalPanelRunLoopMode, std::nullopt, false), RunLoop::Result::Stopped);
    EXPECT_EQ(fired, std::vector<std::string>{"common"});
    m_loop.runMode(kCFRunLoopDefaultMode, platform::darwin::now(), false);
    EXPECT_EQ(fired, (std::vector<std::string>{"common", "default"}));
}

TEST_F(RunLoopTest, NestedRunInsideATimerAndStopEndsOnlyTheInnermost)
{
    std::vector<std::string> trace;
    m_loop.addTimer(timerAt(10ms, [&] {
        trace.push_back("outer timer");
        m_loop.addTimer(timerAt(10ms, [&] {
            trace.push_back("inner timer: " + m_loop.currentMode());
            m_loop.stop();
        }), kCFRunLoopCommonModes);
        m_loop.runMode(NSModalPanelRunLoopMode, std::nullopt, false);
        trace.push_back("modal ended");
        m_loop.stop();
    }), kCFRunLoopDefaultMode);
    m_loop.run();
    EXPECT_EQ(trace, (std::vector<std::string>{"outer timer", "inner timer: NSModalPanelRunLoopMode", "modal ended"}));
}

TEST_F(RunLoopTest, CallsPostedFromOtherThreadsRunOnTheMainThreadInOrder)
{
    std::vector<int> seen;
    std::vector<bool> onMain;
    std::thread poster([&] {
        for (int i = 0; i < 100; ++i)
            m_loop.perform([&, i] {
                seen.push_back(i);
                onMain.push_back(isMainThread());
                if (i == 99)
                    m_loop.stop();
            });
    });
    m_loop.run();
    poster.join();
    ASSERT_EQ(seen.size(), 100u);
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(seen[i], i);
    EXPECT_TRUE(std::all_of(onMain.begin(), onMain.end(), [](bool b) { return b; }));
}

TEST_F(RunLoopTest, AnIdleLoopSleepsOnceToEachTickOfATimerReArmedFromItsAction)
{
    // The master tick's pattern: a one-shot timer that adds the next one when it fires. Each
    // tick is one turn and one sleep to the next deadline: no polling in between, and adding a
    // timer on the main thread does not wake the loop for a second turn.
    int turns = 0;
    int const observer = m_loop.addBeforeWaitingObserver([&] { ++turns; });
    int ticks = 0;
    std::function<void()> arm = [&] {
        m_loop.addTimer(timerAt(40ms, [&] {
            if (++ticks == 5)
                m_loop.stop();
            else
                arm();
        }),
            kCFRunLoopCommonModes);
    };
    auto const start = platform::darwin::now();
    int const sleepsBefore = m_clock.sleepCount();
    arm();
    m_loop.run();
    m_loop.removeObserver(observer);
    EXPECT_EQ(ticks, 5);
    EXPECT_EQ(platform::darwin::now() - start, 200ms);
    EXPECT_EQ(m_clock.sleepCount() - sleepsBefore, 5);
    EXPECT_EQ(turns, 5);
}

TEST_F(RunLoopTest, ACallPostedFromAnotherThreadEndsASleepToAFarTimer)
{
    // On the system clock: the loop sleeps toward a timer an hour away and is woken by the call.
    platform::darwin::setClock(nullptr);
    bool ran = false;
    m_loop.addTimer(timerAt(1h, [] {}), kCFRunLoopDefaultMode);
    std::thread poster([&] { m_loop.perform([&] { ran = true; }); });
    auto const result = m_loop.runMode(kCFRunLoopDefaultMode, std::nullopt, true);
    poster.join();
    platform::darwin::setClock(&m_clock);
    EXPECT_EQ(result, RunLoop::Result::HandledSource);
    EXPECT_TRUE(ran);
}

// On the system clock: input comes from other threads in real time.
class RunLoopDescriptorTest : public RunLoopTest {
protected:
    void SetUp() override
    {
        RunLoopTest::SetUp();
        platform::darwin::setClock(nullptr);
        ASSERT_EQ(::pipe(m_pipe), 0);
    }
    void TearDown() override
    {
        ::close(m_pipe[0]);
        ::close(m_pipe[1]);
        platform::darwin::setClock(&m_clock);
        RunLoopTest::TearDown();
    }
    void send(std::string const& bytes) { ASSERT_EQ(::write(m_pipe[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size())); }
    // Reads up to `count` bytes of what is there; records them and whether it ran on the main thread.
    std::function<void()> reader(std::size_t count)
    {
        return [this, count] {
            char buffer[16];
            ssize_t const n = ::read(m_pipe[0], buffer, std::min(count, sizeof buffer));
            if (n > 0)
                m_read.append(buffer, static_cast<std::size_t>(n));
            m_onMainThread = m_onMainThread && isMainThread();
            ++m_calls;
        };
    }
    // Runs the loop in the mode until the reader has run `calls` times, 20 s at most.
    bool runUntilCalls(int calls, char const* mode = kCFRunLoopDefaultMode)
    {
        auto const giveUp = platform::darwin::now() + 20s;
        while (m_calls < calls && platform::darwin::now() < giveUp)
            m_loop.runMode(mode, giveUp, true);
        return m_calls >= calls;
    }

    int m_pipe[2] = {-1, -1};
    std::string m_read;
    int m_calls = 0;
    bool m_onMainThread = true;
};

TEST_F(RunLoopDescriptorTest, InputFromAnotherThreadIsReadOnTheMainThreadAndEndsTheWait)
{
    int const id = m_loop.addFileDescriptor(m_pipe[0], reader(16), kCFRunLoopDefaultMode);
    m_loop.addTimer(timerAt(1h, [] {}), kCFRunLoopDefaultMode);
    std::thread writer([&] { send("ab"); });
    EXPECT_TRUE(runUntilCalls(1)) << "the input was not read";
    writer.join();
    m_loop.removeFileDescriptor(id);
    EXPECT_EQ(m_read, "ab");
    EXPECT_TRUE(m_onMainThread);
}

TEST_F(RunLoopDescriptorTest, InputWaitsForTheModeOfItsDescriptor)
{
    int const id = m_loop.addFileDescriptor(m_pipe[0], reader(16), kCFRunLoopDefaultMode);
    send("x");
    m_loop.runMode(NSModalPanelRunLoopMode, platform::darwin::now() + 100ms, false);
    EXPECT_EQ(m_calls, 0) << "not read in another mode";
    EXPECT_TRUE(runUntilCalls(1));
    m_loop.removeFileDescriptor(id);
    EXPECT_EQ(m_read, "x");
}

TEST_F(RunLoopDescriptorTest, InputLeftUnreadIsReadOnTheNextTurnAndARemovedDescriptorNoMore)
{
    int const id = m_loop.addFileDescriptor(m_pipe[0], reader(1), kCFRunLoopDefaultMode);
    send("12");
    EXPECT_TRUE(runUntilCalls(2));
    EXPECT_EQ(m_read, "12");
    m_loop.removeFileDescriptor(id);
    send("3");
    m_loop.runMode(kCFRunLoopDefaultMode, platform::darwin::now() + 100ms, false);
    EXPECT_EQ(m_calls, 2);
    EXPECT_EQ(m_read, "12");
}

TEST_F(RunLoopTest, ObserversRunBeforeWaitingAndCanBeRemoved)
{
    int calls = 0;
    int id = m_loop.addBeforeWaitingObserver([&] { ++calls; });
    m_loop.runMode(kCFRunLoopDefaultMode, platform::darwin::now() + 5ms, false);
    EXPECT_GE(calls, 1);
    m_loop.removeObserver(id);
    int const before = calls;
    m_loop.runMode(kCFRunLoopDefaultMode, platform::darwin::now() + 5ms, false);
    EXPECT_EQ(calls, before);
}

TEST_F(RunLoopDescriptorTest, ARemovalOffTheLoopsThreadWaitsForTheHandlerInProgress)
{
    // The remover starts while the handler runs; the handler then gives the removal time to
    // return early, which it must not: the caller may close the descriptor once it returns.
    std::atomic<bool> inHandler{false}, removing{false}, removed{false}, removedDuringHandler{false};
    int id = 0;
    id = m_loop.addFileDescriptor(m_pipe[0], [&] {
        reader(16)();
        inHandler = true;
        waitUntil([&] { return removing.load(); });
        removedDuringHandler = waitUntil([&] { return removed.load(); }, 100ms);
    }, kCFRunLoopDefaultMode);
    std::thread remover([&] {
        waitUntil([&] { return inHandler.load(); });
        removing = true;
        m_loop.removeFileDescriptor(id);
        removed = true;
    });
    send("x");
    EXPECT_TRUE(runUntilCalls(1));
    remover.join();
    EXPECT_TRUE(removed);
    EXPECT_FALSE(removedDuringHandler) << "the removal returned while the handler still ran";
}

TEST_F(RunLoopDescriptorTest, AHandlerMayRemoveItsOwnDescriptor)
{
    int id = 0;
    id = m_loop.addFileDescriptor(m_pipe[0], [&] {
        reader(16)();
        m_loop.removeFileDescriptor(id); // must not wait for itself
    }, kCFRunLoopDefaultMode);
    send("x");
    EXPECT_TRUE(runUntilCalls(1));
    send("y");
    m_loop.runMode(kCFRunLoopDefaultMode, platform::darwin::now() + 100ms, false);
    EXPECT_EQ(m_read, "x");
}

TEST_F(RunLoopDescriptorTest, AtHangUpTheHandlerRunsOnceMoreAndThenNoMore)
{
    // Non-blocking: the first call comes while the writer is still open.
    ASSERT_EQ(::fcntl(m_pipe[0], F_SETFL, O_NONBLOCK), 0);
    int const id = m_loop.addFileDescriptor(m_pipe[0], [&] {
        // Reads everything there is, up to the end at hang-up, as a handler must.
        char buffer[16];
        while (::read(m_pipe[0], buffer, sizeof buffer) > 0) {
        }
        ++m_calls;
    }, kCFRunLoopDefaultMode);
    // The input is read before the close: the hang-up then comes alone, and is the second call.
    // Written and closed together, the waiter may see the input before the close and the
    // hang-up after it, one call or two, as RunLoop.h allows.
    send("last words");
    EXPECT_TRUE(runUntilCalls(1));
    ::close(m_pipe[1]);
    m_pipe[1] = -1;
    EXPECT_TRUE(runUntilCalls(2)) << "the hang-up was not reported";
    // Many turns in real time: at the end of the file the descriptor stays readable for ever.
    auto const end = std::chrono::steady_clock::now() + 200ms;
    while (std::chrono::steady_clock::now() < end)
        m_loop.runMode(kCFRunLoopDefaultMode, platform::darwin::now() + 1ms, false);
    m_loop.removeFileDescriptor(id);
    EXPECT_EQ(m_calls, 2);
}

TEST_F(RunLoopDescriptorTest, InputLeftAtHangUpIsReadToTheEndByAHandlerThatReadsAPieceAtATime)
{
    // 60 KiB fit into the pipe; the writer closes before anything is read.
    std::string const sent(60 * 1024, 'x');
    send(sent);
    ::close(m_pipe[1]);
    m_pipe[1] = -1;
    std::size_t received = 0;
    int const id = m_loop.addFileDescriptor(m_pipe[0], [&] {
        char piece[4096];
        ssize_t const n = ::read(m_pipe[0], piece, sizeof piece);
        received += n > 0 ? static_cast<std::size_t>(n) : 0;
        ++m_calls;
    }, kCFRunLoopDefaultMode);
    waitUntil([&] { return received == sent.size(); }, platform::darwin::test::kWaitLimit,
              [&] { m_loop.runMode(kCFRunLoopDefaultMode, platform::darwin::now() + 10ms, true); });
    m_loop.runMode(kCFRunLoopDefaultMode, platform::darwin::now() + 100ms, false);
    m_loop.removeFileDescriptor(id);
    EXPECT_EQ(received, sent.size()) << "input left at hang-up was not reported";
    EXPECT_EQ(m_calls, 15) << "one call per piece, and then no more";
}

TEST_F(RunLoopDescriptorTest, AfterASocketsPeerHalfClosesTheHandlerRunsOnceAndTheLoopDoesNotSpin)
{
    int sockets[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, sockets), 0);
    int const id = m_loop.addFileDescriptor(sockets[0], [&] {
        char buffer[16];
        while (::read(sockets[0], buffer, sizeof buffer) > 0) {
        }
        ++m_calls;
    }, kCFRunLoopDefaultMode);
    ASSERT_EQ(::shutdown(sockets[1], SHUT_WR), 0); // the peer still reads: no POLLHUP, only POLLRDHUP
    EXPECT_TRUE(runUntilCalls(1));
    // Many turns in real time: the half-closed socket stays readable (at its end) for ever.
    auto const end = std::chrono::steady_clock::now() + 200ms;
    while (std::chrono::steady_clock::now() < end)
        m_loop.runMode(kCFRunLoopDefaultMode, platform::darwin::now() + 1ms, false);
    m_loop.removeFileDescriptor(id);
    ::close(sockets[0]);
    ::close(sockets[1]);
    EXPECT_EQ(m_calls, 1);
}

TEST(RunLoopOfAWorker, AHandlerMayRemoveItsOwnDescriptor)
{
    // Shared with the worker, which a deadlock would leave running past the test.
    struct Shared {
        int pipe[2] = {-1, -1};
        std::atomic<bool> done{false};
    };
    auto shared = std::make_shared<Shared>();
    ASSERT_EQ(::pipe(shared->pipe), 0);
    ASSERT_EQ(::write(shared->pipe[1], "x", 1), 1);
    std::thread worker([shared] {
        RunLoop& loop = RunLoop::current();
        int id = 0;
        bool ran = false;
        id = loop.addFileDescriptor(shared->pipe[0], [&] {
            char byte;
            ran = ::read(shared->pipe[0], &byte, 1) == 1;
            loop.removeFileDescriptor(id); // on its own loop's thread: must not wait for itself
        }, kCFRunLoopDefaultMode);
        waitUntil([&] { return ran; }, platform::darwin::test::kWaitLimit,
                  [&] { loop.runMode(kCFRunLoopDefaultMode, platform::darwin::now() + 10ms, true); });
        shared->done = ran;
    });
    bool const finished = waitUntil([&] { return shared->done.load(); });
    if (finished)
        worker.join();
    else
        worker.detach();
    EXPECT_TRUE(finished) << "the handler's removal of its own descriptor did not return";
    if (finished) {
        ::close(shared->pipe[0]);
        ::close(shared->pipe[1]);
    }
}

TEST(RunLoopOfAWorker, HandlersOfTwoLoopsRemoveEachOthersDescriptorsThroughTheDescriptorsOwnLoops)
{
    // Each handler runs while the other does and has the other's descriptor removed by a call
    // posted to that descriptor's loop. Removing it directly would wait for the other handler,
    // which would wait the same way (RunLoop.h): the way out that RunLoop.h names must hold.
    struct Side {
        int pipe[2] = {-1, -1};
        std::atomic<int> id{0};
        std::shared_ptr<RunLoop> loop;
        std::atomic<bool> inHandler{false}, removed{false};
    };
    // Shared with the workers, which a deadlock would leave running past the test.
    struct Shared {
        Side sides[2];
        std::atomic<int> registered{0};
        std::atomic<bool> stop{false};
    };
    auto shared = std::make_shared<Shared>();
    for (Side& side : shared->sides)
        ASSERT_EQ(::pipe(side.pipe), 0);
    auto const run = [shared](int self) {
        Side& side = shared->sides[self];
        Side& other = shared->sides[1 - self];
        RunLoop& loop = RunLoop::current();
        side.loop = loop.shared_from_this();
        side.id = loop.addFileDescriptor(side.pipe[0], [&] {
            char byte;
            [[maybe_unused]] ssize_t const n = ::read(side.pipe[0], &byte, 1);
            side.inHandler = true;
            waitUntil([&] { return other.inHandler.load(); });
            other.loop->perform([&other] {
                other.loop->removeFileDescriptor(other.id);
                other.removed = true;
            });
        }, kCFRunLoopDefaultMode);
        ++shared->registered;
        waitUntil([&] { return side.removed || shared->stop; }, platform::darwin::test::kWaitLimit,
                  [&] { loop.runMode(kCFRunLoopDefaultMode, platform::darwin::now() + 10ms, true); });
    };
    std::thread first(run, 0), second(run, 1);
    EXPECT_TRUE(waitUntil([&] { return shared->registered == 2; }));
    for (Side& side : shared->sides)
        EXPECT_EQ(::write(side.pipe[1], "x", 1), 1);
    bool const finished = waitUntil([&] { return shared->sides[0].removed && shared->sides[1].removed; });
    shared->stop = true;
    for (std::thread* worker : {&first, &second}) {
        if (finished)
            worker->join();
        else
            worker->detach();
    }
    EXPECT_TRUE(finished) << "the removals did not both return";
    if (finished) {
        for (Side& side : shared->sides) {
            ::close(side.pipe[0]);
            ::close(side.pipe[1]);
        }
    }
}

TEST_F(RunLoopDescriptorTest, ADescriptorClosedBeforeItsRemovalIsReportedOnceAndThenNotPolled)
{
    int other[2]; // made first, so that it does not take the closed one's number
    ASSERT_EQ(::pipe(other), 0);
    int const closed = m_loop.addFileDescriptor(m_pipe[0], reader(16), kCFRunLoopDefaultMode);
    ::close(m_pipe[0]);
    m_pipe[0] = -1;
    // Another descriptor makes the helper thread poll its set again, the closed one in it.
    int const watched = m_loop.addFileDescriptor(other[0], [] {}, kCFRunLoopDefaultMode);
    EXPECT_TRUE(runUntilCalls(1)) << "the closed descriptor was not reported";

    // Half a second of real time in which nothing happens: the process should use no CPU.
    timespec before{}, after{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &before);
    auto const end = std::chrono::steady_clock::now() + 500ms;
    while (std::chrono::steady_clock::now() < end)
        m_loop.runMode(kCFRunLoopDefaultMode, platform::darwin::now() + 50ms, false);
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &after);
    auto const cpu = std::chrono::seconds(after.tv_sec - before.tv_sec) + std::chrono::nanoseconds(after.tv_nsec - before.tv_nsec);
    EXPECT_LT(cpu, 50ms) << "the helper thread spins on the closed descriptor";
    EXPECT_EQ(m_calls, 1);

    m_loop.removeFileDescriptor(watched);
    m_loop.removeFileDescriptor(closed);
    ::close(other[0]);
    ::close(other[1]);
}

// Not under the sanitizers: their own checks need descriptors while the process has none.
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
TEST(RunLoopWithoutEventfd, AddingADescriptorFailsAndNothingWaits)
{
    // A thread's own loop, made and used while the process has no descriptor left for the
    // helper's eventfd. The thread is started before (the sanitizers need descriptors for that).
    rlimit const saved = [] { rlimit l{}; getrlimit(RLIMIT_NOFILE, &l); return l; }();
    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    std::atomic<int> id{-1};
    std::atomic<bool> go{false}, done{false};
    std::thread owner([&] {
        waitUntil([&] { return go.load(); });
        RunLoop& loop = RunLoop::current();
        bool read = false;
        id = loop.addFileDescriptor(pipeFds[0], [&] {
            char byte;
            read = ::read(pipeFds[0], &byte, 1) == 1;
        }, kCFRunLoopDefaultMode);
        if (id != 0) {
            // Once its input has been read, the helper thread waits for a change in its set.
            EXPECT_EQ(::write(pipeFds[1], "x", 1), 1);
            waitUntil([&] { return read; }, platform::darwin::test::kWaitLimit,
                      [&] { loop.runMode(kCFRunLoopDefaultMode, platform::darwin::now() + 10ms, true); });
        }
        loop.removeFileDescriptor(id);
        done = true;
    });
    rlimit lowered = saved;
    lowered.rlim_cur = 64;
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &lowered), 0);
    std::vector<int> filler;
    for (int fd; (fd = ::dup(pipeFds[0])) >= 0;)
        filler.push_back(fd);
    go = true;
    bool const finished = waitUntil([&] { return done.load(); });
    for (int fd : filler)
        ::close(fd);
    setrlimit(RLIMIT_NOFILE, &saved);
    ::close(pipeFds[1]);
    if (finished)
        owner.join();
    else
        owner.detach();
    ::close(pipeFds[0]);
    EXPECT_TRUE(finished) << "adding and removing the descriptor waits for ever";
    EXPECT_EQ(id.load(), 0) << "no id for a descriptor that nothing watches";
}
#endif

} // namespace
