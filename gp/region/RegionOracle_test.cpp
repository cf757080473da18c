// Regions against a pixel bitmap: random operations on a few regions, each result compared pixel
// for pixel with the same operation on bitmaps, and the band invariants checked after every step.

#include "gp/region/Region.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <random>
#include <vector>

using ZV::GP::Point;
using ZV::GP::Rect;
using ZV::GP::Region;

namespace {

constexpr int kOrigin = -32;  // the bitmap covers -32 .. 95 in both directions
// Rectangles are drawn within 0..67 and moves stop at the edges, so every pixel the test touches
// lies inside the array.
constexpr int kSize = 128;

struct Bitmap {
    std::vector<std::uint8_t> pixels = std::vector<std::uint8_t>(kSize * kSize, 0);

    // Shifted by kOrigin and stored row by row: (-32, -32) is element 0, and (0, 0) is element 32
    // * 128 + 32 = 4128.
    std::uint8_t& at(int x, int y) { return pixels[(y - kOrigin) * kSize + (x - kOrigin)]; }
    std::uint8_t at(int x, int y) const { return pixels[(y - kOrigin) * kSize + (x - kOrigin)]; }

    void fill(const Rect& r)
    {
        // Half-open: right and bottom are excluded, and a rectangle with left >= right or top >=
        // bottom sets nothing.
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                at(x, y) = 1;
    }
    bool operator==(const Bitmap&) const = default;
};

Bitmap bitmapOf(const Region& region)
{
    Bitmap bitmap;
    // In single-rectangle form the region is its extents and holds no items, so the extents are
    // painted instead.
    if (region.isSingleRect())
        bitmap.fill(region.getExtents());
    else
        for (const Region::Item* item = region.getFirstItem(); item; item = item->next)
            bitmap.fill(item->value);
    return bitmap;
}

// The band invariants, the single-rectangle form and the extents.
void expectWellFormed(const Region& region)
{
    const Rect& extents = region.getExtents();
    std::vector<Rect> items;
    for (const Region::Item* item = region.getFirstItem(); item; item = item->next)
        items.push_back(item->value);
    ASSERT_EQ(static_cast<int>(items.size()), region.getItemCount());
    // No items means either the empty region or the single-rectangle form; only an empty extents
    // is checked further, and it must be all zero.
    if (items.empty()) {
        if (extents.isEmpty()) {
            EXPECT_EQ(extents, Rect()) << "an empty region has all-zero extents";
        }
        return;
    }
    Rect box = items.front();
    for (std::size_t i = 0; i < items.size(); ++i) {
        const Rect& r = items[i];
        ASSERT_FALSE(r.isEmpty());
        box = box.boundingBox(r);
        if (i == 0)
            continue;
        const Rect& p = items[i - 1];
        // Same top means same band: items run left to right with a gap between them, so p.right 10
        // with r.left 10 fails because touching items should have been joined.
        if (p.top == r.top) {
            ASSERT_EQ(p.bottom, r.bottom) << "one band, one bottom";
            ASSERT_LT(p.right, r.left) << "items of a band neither overlap nor touch";
        } else {
            // A later band starts strictly lower and may touch the band above it, but not overlap
            // it.
            ASSERT_LT(p.top, r.top) << "bands sorted top to bottom";
            ASSERT_LE(p.bottom, r.top) << "bands do not overlap";
        }
    }
    EXPECT_EQ(extents, box);
}

class Random {
public:
    // A fixed seed replays the same operations, so a failing step repeats.
    explicit Random(unsigned seed) : m_engine(seed) {}
    int between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(m_engine); }
    Rect rect()
    {
        // One call in twenty takes four independent corners, so right may fall at or before left
        // and the rectangle may be empty.
        if (between(0, 19) == 0)
            return {between(0, 60), between(0, 60), between(0, 60), between(0, 60)};  // often empty
        // Otherwise width and height are 1..12 and the corner is 0..55, so the rectangle is never
        // empty and these crowd into 0..67, where they often overlap.
        const int left = between(0, 55);
        const int top = between(0, 55);
        return {left, top, left + between(1, 12), top + between(1, 12)};
    }

private:
    std::mt19937 m_engine;
};

int expectedTest(const Bitmap& bitmap, const Rect& r)
{
    if (r.isEmpty())
        return Region::eOutside;
    int in = 0;
    int all = 0;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x, ++all)
            in += bitmap.at(x, y);
    // Counts the set pixels under r: none is outside, all is inside and anything between is
    // partial; 1 set pixel in a 2 by 2 rectangle is partial.
    return in == 0 ? Region::eOutside : (in == all ? Region::eInside : Region::ePartial);
}

class RegionOracleTest : public ::testing::TestWithParam<unsigned> {
protected:
    void SetUp() override { Region::init(); }
    void TearDown() override { Region::deInit(); }
};

TEST_P(RegionOracleTest, RandomOperationsMatchTheBitmap)
{
    constexpr int kRegions = 4;
    Random random(GetParam());
    std::array<std::unique_ptr<Region>, kRegions> regions;
    std::array<Bitmap, kRegions> bitmaps;
    for (auto& region : regions)
        region = std::make_unique<Region>();

    int mostItems = 0;
    // Target and operands are drawn every step and may coincide, so operations also run with the
    // output aliasing an input.
    for (int step = 0; step < 1500; ++step) {
        const int target = random.between(0, kRegions - 1);
        const int a = random.between(0, kRegions - 1);
        const int b = random.between(0, kRegions - 1);
        Region& region = *regions[target];
        Bitmap& bitmap = bitmaps[target];
        const Rect r = random.rect();
        const int operation = random.between(0, 9);
        SCOPED_TRACE("step " + std::to_string(step) + " operation " + std::to_string(operation));

        switch (operation) {
        // Three cases in ten add a rectangle, so regions keep growing.
        case 0:
        case 1:
        case 2:
            region.addFast(r);
            bitmap.fill(r);
            break;
        case 3: {
            // Built from the operand bitmaps before the target's bitmap is overwritten, which
            // keeps it right when target is a or b.
            Bitmap united = bitmaps[a];
            for (std::size_t i = 0; i < united.pixels.size(); ++i)
                united.pixels[i] |= bitmaps[b].pixels[i];
            Region::add(region, *regions[a], *regions[b]);
            bitmap = united;
            break;
        }
        case 4: {
            Bitmap common = bitmaps[a];
            for (std::size_t i = 0; i < common.pixels.size(); ++i)
                common.pixels[i] &= bitmaps[b].pixels[i];
            Region::intersect(region, *regions[a], *regions[b]);
            bitmap = common;
            break;
        }
        case 5: {
            // Starts clear and copies only the pixels inside r; an empty r leaves it clear, just
            // as clipping to an empty rectangle empties the region.
            Bitmap clipped;
            for (int y = r.top; y < r.bottom; ++y)
                for (int x = r.left; x < r.right; ++x)
                    clipped.at(x, y) = bitmap.at(x, y);
            region.intersect(r);
            bitmap = clipped;
            break;
        }
        case 6: {
            const int dx = random.between(-6, 6);
            const int dy = random.between(-6, 6);
            const Rect moved = region.getExtents().movedBy(dx, dy);
            // Skipped when the region is empty or when the moved extents would leave the bitmap:
            // right 93 moved by 4 gives 97, past the limit 96.
            if (region.isEmpty() || moved.left < kOrigin || moved.top < kOrigin || moved.right > kOrigin + kSize
                || moved.bottom > kOrigin + kSize)
                break;
            Bitmap shifted;
            for (int y = kOrigin; y < kOrigin + kSize; ++y)
                for (int x = kOrigin; x < kOrigin + kSize; ++x)
                    if (bitmap.at(x, y))
                        shifted.at(x + dx, y + dy) = 1;
            region.moveBy(dx, dy);
            bitmap = shifted;
            break;
        }
        case 7:
            // Half the time a copy; otherwise an expropriation, skipped when source and target are
            // the same region.
            if (random.between(0, 1) == 0) {
                regions[a]->copyTo(region);
                bitmap = bitmaps[a];
            } else if (a != target) {
                region.expropriate(*regions[a]);
                bitmap = bitmaps[a];
                // The source's bitmap is cleared to match its emptied region.
                bitmaps[a] = Bitmap();
                EXPECT_TRUE(regions[a]->isEmpty());
                expectWellFormed(*regions[a]);
            }
            break;
        case 8:
            EXPECT_EQ(region.testRect(r), expectedTest(bitmap, r));
            break;
        case 9: {
            // The intersector's parts are disjoint and cover exactly the region within r.
            const Point offset(random.between(-3, 3), random.between(-3, 3));
            Bitmap covered;
            for (Region::const_intersector i(region, r, offset); !i.done();) {
                // Parts come shifted by minus the offset; moving them back puts them on the
                // region's own pixels.
                const Rect part = i.next();
                if (part.isEmpty())
                    continue;
                const Rect back = part.movedBy(offset.x, offset.y);
                for (int y = back.top; y < back.bottom; ++y)
                    for (int x = back.left; x < back.right; ++x) {
                        ASSERT_EQ(covered.at(x, y), 0) << "parts overlap";
                        covered.at(x, y) = 1;
                    }
            }
            Bitmap expected;
            if (!r.isEmpty())
                for (int y = r.top; y < r.bottom; ++y)
                    for (int x = r.left; x < r.right; ++x)
                        expected.at(x, y) = bitmap.at(x, y);
            EXPECT_TRUE(covered == expected);

            // The items getNextIntersectingRect finds are exactly those that meet r, in order.
            if (!region.isSingleRect()) {
                std::vector<const Region::Item*> found;
                for (const Region::Item* item = region.getNextIntersectingRect(nullptr, r); item;
                     item = region.getNextIntersectingRect(item, r))
                    found.push_back(item);
                std::vector<const Region::Item*> meeting;
                for (const Region::Item* item = region.getFirstItem(); item; item = item->next)
                    if (item->value.meets(r))
                        meeting.push_back(item);
                EXPECT_EQ(found, meeting);
            }
            break;
        }
        }
        // Every step ends with the target checked, even tests that change nothing and moves that
        // were skipped.
        expectWellFormed(region);
        ASSERT_TRUE(bitmapOf(region) == bitmap) << "pixels differ from the bitmap";
        mostItems = std::max(mostItems, region.getItemCount());
    }
    // Without regions of many items, the band logic would go largely untested.
    EXPECT_GT(mostItems, 20) << "the walk should reach regions of many bands and items";
}

INSTANTIATE_TEST_SUITE_P(Seeds, RegionOracleTest, ::testing::Values(1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u));

} // namespace
