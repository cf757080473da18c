#include "zwl/signal/Signal.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <thread>
#include <vector>

// Counts heap allocations of the thread while asked to, to show that emitting to one slot makes
// no list. Replacing the global allocator hides new/delete mismatches from AddressSanitizer and
// clashes with ThreadSanitizer's, so the count exists only in builds without a sanitizer.
#if !defined(ZV_SANITIZER_ALLOCATOR)
namespace {
thread_local bool t_counting = false;
thread_local int t_allocations = 0;
} // namespace

void* operator new(std::size_t size)
{
    if (t_counting)
        ++t_allocations;
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
// Not inlined: sources compiled after this one in the same unit would otherwise show the compiler
// a free() of memory from operator new, and it warns of a mismatch.
[[gnu::noinline]] void operator delete(void* p) noexcept
{
    std::free(p);
}
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}
#endif

namespace {

using VoidSignal = nod::signal<void()>;
using IntSignal = nod::signal<void(int)>;

TEST(Signal, SlotsRunInConnectionOrderAndADisconnectedOneIsSkipped)
{
    IntSignal signal;
    std::string calls;
    signal.connect([&](int v) { calls += "A" + std::to_string(v); });
    nod::connection b = signal.connect([&](int v) { calls += "B" + std::to_string(v); });
    signal.connect([&](int v) { calls += "C" + std::to_string(v); });
    b.disconnect();
    signal(7);
    EXPECT_EQ(calls, "A7C7");
    EXPECT_EQ(signal.slot_count(), 2u);
}

TEST(Signal, FreedPositionsAtTheEndAreTakenAgain)
{
    VoidSignal signal;
    signal.connect([] {});
    nod::connection b = signal.connect([] {});
    nod::connection c = signal.connect([] {});
    b.disconnect();
    c.disconnect();
    EXPECT_EQ(signal.connect([] {}).index(), 1u);
}

TEST(Signal, AConnectionKeptAfterItsPositionWasReusedLeavesTheNewSlotConnected)
{
    VoidSignal signal;
    int newSlotCalls = 0;
    nod::connection old = signal.connect([] {});
    nod::connection copy = old;
    old.disconnect();
    nod::connection fresh = signal.connect([&] { ++newSlotCalls; });
    ASSERT_EQ(fresh.index(), copy.index()); // the same position
    copy.disconnect();
    signal();
    EXPECT_EQ(newSlotCalls, 1);
    EXPECT_EQ(signal.slot_count(), 1u);
}

TEST(Signal, ASlotThatDisconnectsItselfIsNotCalledAgain)
{
    VoidSignal signal;
    int calls = 0;
    auto connection = std::make_shared<nod::connection>();
    *connection = signal.connect([&calls, connection] {
        ++calls;
        connection->disconnect();
    });
    signal();
    signal();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(signal.slot_count(), 0u);
}

TEST(Signal, EmittingWithoutSlotsDoesNothing)
{
    VoidSignal signal;
    signal();
    EXPECT_EQ(signal.slot_count(), 0u);
}

TEST(Signal, ConnectionsOutlivingTheSignalDoNothing)
{
    nod::connection connection;
    {
        VoidSignal signal;
        connection = signal.connect([] {});
        EXPECT_TRUE(connection.connected());
    }
    EXPECT_FALSE(connection.connected());
    connection.disconnect();
}

// A slot's captured state may disconnect from the same signal when it is destroyed; that happens
// after the signal's mutex is released, so it does not deadlock.
TEST(Signal, ASlotsFunctionIsDestroyedOutsideTheLock)
{
    VoidSignal signal;
    nod::connection other = signal.connect([] {});
    struct DisconnectsOnDestruction {
        nod::connection* target;
        ~DisconnectsOnDestruction()
        {
            if (target)
                target->disconnect();
        }
    };
    auto guard = std::make_shared<DisconnectsOnDestruction>(DisconnectsOnDestruction{&other});
    nod::connection self = signal.connect([guard] {});
    guard.reset(); // the slot now holds the only reference
    self.disconnect();
    EXPECT_EQ(signal.slot_count(), 0u);
}

// The first slot deletes the signal's owner; the emission reads nothing of the signal afterwards
// (AddressSanitizer would report it) and still calls the second slot of its snapshot.
TEST(Signal, ASlotMayDestroyTheSignalDuringTheEmission)
{
    struct Owner {
        VoidSignal changed;
    };
    auto* owner = new Owner;
    int laterCalls = 0;
    owner->changed.connect([&owner] {
        delete owner;
        owner = nullptr;
    });
    owner->changed.connect([&laterCalls] { ++laterCalls; });
    owner->changed();
    EXPECT_EQ(owner, nullptr);
    EXPECT_EQ(laterCalls, 1);
}

TEST(Signal, DisconnectsFromOtherThreadsAreSerialised)
{
    VoidSignal signal;
    std::vector<nod::connection> connections;
    for (int i = 0; i < 64; ++i)
        connections.push_back(signal.connect([] {}));
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            for (int i = t; i < 64; i += 4)
                connections[i].disconnect();
            signal();
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(signal.slot_count(), 0u);
}

TEST(Signal, EmittingToOneSlotAllocatesNoList)
{
#if defined(ZV_SANITIZER_ALLOCATOR)
    GTEST_SKIP() << "allocation counting needs the plain allocator";
#else
    VoidSignal signal;
    int calls = 0;
    signal.connect([&calls] { ++calls; }); // small enough for std::function's inline buffer
    t_allocations = 0;
    t_counting = true;
    signal();
    t_counting = false;
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(t_allocations, 0);
#endif
}

} // namespace
