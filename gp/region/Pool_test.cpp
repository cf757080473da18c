#include "gp/region/Region.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

using ZV::GP::Rect;
using ZV::GP::Region;

namespace {

// A region of n items (n >= 2): a row of n separate one-pixel rectangles, added from the right
// so that each goes to the front of the band.
std::unique_ptr<Region> regionOfItems(int n)
{
    auto region = std::make_unique<Region>();
    for (int i = n - 1; i >= 0; --i)
        region->addFast({2 * i, 0, 2 * i + 1, 1});
    return region;
}

TEST(RegionPool, GrowsByDoublingAndGivesPacketsBack)
{
    ASSERT_FALSE(Region::s_heap.isSetUp());
    Region::init();
    EXPECT_EQ(Region::s_heap.packetCount(), 1u);
    EXPECT_EQ(Region::s_heap.totalBytes(), 8192u * 40 + 56);

    auto first = regionOfItems(8192);
    EXPECT_EQ(Region::s_heap.usedItems(), 8192u);
    EXPECT_EQ(Region::s_heap.packetCount(), 1u);
    auto second = regionOfItems(2);  // the 8,193rd and 8,194th items
    EXPECT_EQ(Region::s_heap.packetCount(), 2u);
    EXPECT_EQ(Region::s_heap.largestPacket(), 16384u);
    EXPECT_EQ(Region::s_heap.totalBytes(), (8192u + 16384u) * 40 + 2 * 56);

    second.reset();  // the second packet is empty again and given back
    EXPECT_EQ(Region::s_heap.packetCount(), 1u);
    EXPECT_EQ(Region::s_heap.nextPacketSize(), 16384u);
    second = regionOfItems(2);
    EXPECT_EQ(Region::s_heap.totalBytes(), (8192u + 16384u) * 40 + 2 * 56);

    first.reset();
    second.reset();
    EXPECT_EQ(Region::s_heap.usedItems(), 0u);
    EXPECT_EQ(Region::s_heap.packetCount(), 1u);  // the first packet stays
    Region::deInit();
    EXPECT_FALSE(Region::s_heap.isSetUp());
    EXPECT_EQ(Region::s_heap.totalBytes(), 0u);
}

TEST(RegionPool, DeInitBeyondInitDoesNothing)
{
    Region::deInit();
    EXPECT_FALSE(Region::s_heap.isSetUp());
    Region::init();
    Region::init();
    Region::deInit();
    EXPECT_TRUE(Region::s_heap.isSetUp());
    Region::deInit();
    Region::deInit();
    EXPECT_FALSE(Region::s_heap.isSetUp());
}

TEST(RegionPool, StoppingThePoolKeepsItemsOfLiveRegions)
{
    Region::init();
    auto live = regionOfItems(3);
    Region::deInit();
    // The region still reads and changes its items safely; its packets are freed only after.
    EXPECT_EQ(live->testRect({0, 0, 1, 1}), Region::eInside);
    live->addFast({100, 0, 101, 1});
    EXPECT_TRUE(Region::s_heap.isSetUp());
    live.reset();
    EXPECT_FALSE(Region::s_heap.isSetUp());
    EXPECT_EQ(Region::s_heap.totalBytes(), 0u);
}

TEST(RegionPool, UseWithoutInitLastsAsLongAsTheItems)
{
    auto region = regionOfItems(2);
    EXPECT_TRUE(Region::s_heap.isSetUp());
    region.reset();
    EXPECT_FALSE(Region::s_heap.isSetUp());
}

TEST(RegionPool, RegionsOnManyThreadsShareThePool)
{
    Region::init();
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([t] {
            for (int round = 0; round < 50; ++round) {
                Region a;
                Region b;
                for (int i = 0; i < 40; ++i) {
                    a.addFast({i * 3, t, i * 3 + 2, t + 5});
                    b.addFast({i * 2, i, i * 2 + 1, i + 3});
                }
                Region::add(a, a, b);
                Region::intersect(b, a, b);
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(Region::s_heap.usedItems(), 0u);
    Region::deInit();
}

} // namespace
