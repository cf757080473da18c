/*
 * Checks Region on hand-worked cases, each run between Region::init and deInit: unions,
 * intersections, rectangle tests, addFast, moveBy, copying, expropriation and the intersector.
 * Expected rectangles are listed band by band, top to bottom and left to right. itemsOf sees only
 * the item list, which is empty in single-rectangle form, while rectsOf sees every rectangle in
 * either form. fill builds regions through Region::add alone, so its results come from the band
 * walk and not from addFast.
 */
#include "gp/region/Region.h"

#include <gtest/gtest.h>

#include <vector>

using ZV::GP::Point;
using ZV::GP::Rect;
using ZV::GP::Region;

namespace {

// The pool is started once for the test program, as the widget library does at start-up.
class RegionTest : public ::testing::Test {
protected:
    void SetUp() override { Region::init(); }
    void TearDown() override { Region::deInit(); }
};

std::vector<Rect> itemsOf(const Region& region)
{
    std::vector<Rect> rects;
    for (const Region::Item* item = region.getFirstItem(); item; item = item->next)
        rects.push_back(item->value);
    return rects;
}

// Every rectangle of the region: the items, or the extents in single-rectangle form.
std::vector<Rect> rectsOf(const Region& region)
{
    std::vector<Rect> rects;
    // An intersector over the region's own extents with a zero offset returns each rectangle
    // unshifted, and only the extents in single-rectangle form.
    for (Region::const_intersector i(region, region.getExtents(), Point()); !i.done();)
        rects.push_back(i.next());
    return rects;
}

// The union of the rectangles, built with the band walk.
void fill(Region& region, std::initializer_list<Rect> rects)
{
    // Each rectangle becomes a one-rectangle region and is unioned into region, which is both the
    // output and an input.
    region.clear();
    for (const Rect& r : rects) {
        Region single;
        single.addFast(r);
        Region::add(region, region, single);
    }
}

TEST_F(RegionTest, UnionCases)
{
    struct Case {
        const char* name;
        Rect a;
        Rect b;
        std::vector<Rect> rects;
        Rect extents;
    };
    // A worked overlap: 0..10 and 5..15 in both directions give rows 0..5 over x 0..10, rows 5..10
    // over x 0..15 and rows 10..15 over x 5..15.
    const Case cases[] = {
        {"touching sides join", {0, 0, 10, 10}, {10, 0, 20, 10}, {{0, 0, 20, 10}}, {0, 0, 20, 10}},
        {"touching bands coalesce", {0, 0, 10, 10}, {0, 10, 10, 20}, {{0, 0, 10, 20}}, {0, 0, 10, 20}},
        {"overlap makes three bands",
         {0, 0, 10, 10},
         {5, 5, 15, 15},
         {{0, 0, 10, 5}, {0, 5, 15, 10}, {5, 10, 15, 15}},
         {0, 0, 15, 15}},
        {"apart in one band", {0, 0, 10, 10}, {20, 0, 30, 10}, {{0, 0, 10, 10}, {20, 0, 30, 10}}, {0, 0, 30, 10}},
        {"contained", {0, 0, 10, 10}, {2, 2, 5, 5}, {{0, 0, 10, 10}}, {0, 0, 10, 10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Region a;
        Region b;
        Region result;
        a.addFast(c.a);
        b.addFast(c.b);
        Region::add(result, a, b);
        EXPECT_EQ(rectsOf(result), c.rects);
        EXPECT_EQ(result.getExtents(), c.extents);
        // The same union again, with the output aliasing the first input.
        Region::add(a, a, b);  // into an input
        EXPECT_EQ(rectsOf(a), c.rects);
    }
}

TEST_F(RegionTest, IntersectionCases)
{
    Region a;
    fill(a, {{0, 0, 10, 10}});
    Region b;
    fill(b, {{10, 10, 20, 20}});
    Region result;
    // Preloaded with items to show that intersect replaces them; the inputs meet only at the
    // corner (10, 10), which holds no pixel.
    fill(result, {{1, 1, 2, 2}, {5, 5, 6, 6}});
    Region::intersect(result, a, b);
    EXPECT_TRUE(result.isEmpty());
    EXPECT_EQ(result.getExtents(), Rect(0, 0, 0, 0));
    EXPECT_EQ(result.getItemCount(), 0);

    Region holes;
    fill(holes, {{0, 0, 10, 10}, {20, 0, 30, 10}, {0, 20, 30, 30}});
    Region band;
    fill(band, {{5, 5, 25, 25}});
    // Each piece of holes is clipped to 5..25: {0,0,10,10} gives {5,5,10,10}, {20,0,30,10} gives
    // {20,5,25,10} and the bottom band gives {5,20,25,25}.
    Region::intersect(result, holes, band);
    EXPECT_EQ(rectsOf(result), (std::vector<Rect>{{5, 5, 10, 10}, {20, 5, 25, 10}, {5, 20, 25, 25}}));
    EXPECT_EQ(result.getExtents(), Rect(5, 5, 25, 25));

    holes.intersect(Rect(0, 0, 30, 5));
    EXPECT_EQ(rectsOf(holes), (std::vector<Rect>{{0, 0, 10, 5}, {20, 0, 30, 5}}));
    holes.intersect(Rect(3, 3, 3, 9));  // empty rectangle
    EXPECT_TRUE(holes.isEmpty());
}

TEST_F(RegionTest, RectangleTests)
{
    Region region;
    fill(region, {{0, 0, 10, 10}});
    EXPECT_EQ(region.testRect({10, 0, 20, 10}), Region::eOutside);  // touching is outside
    EXPECT_EQ(region.testRect({2, 2, 8, 8}), Region::eInside);
    EXPECT_EQ(region.testRect({5, 5, 15, 15}), Region::ePartial);
    EXPECT_EQ(region.testRect({3, 3, 3, 3}), Region::eOutside);
    EXPECT_EQ(Region().testRect({0, 0, 5, 5}), Region::eOutside);

    Region two;
    // A top band with a gap at x 10..20 sits above a full-width band at y 10..20; {0,5,10,20} is
    // inside though it spans two items, and {12,2,18,8} lies wholly in the gap.
    fill(two, {{0, 0, 10, 10}, {20, 0, 30, 10}, {0, 10, 30, 20}});
    EXPECT_EQ(two.testRect({5, 0, 25, 10}), Region::ePartial);  // the gap between the items
    EXPECT_EQ(two.testRect({0, 5, 10, 20}), Region::eInside);
    EXPECT_EQ(two.testRect({12, 2, 18, 8}), Region::eOutside);
    EXPECT_EQ(two.testRect({12, 2, 18, 12}), Region::ePartial);
}

TEST_F(RegionTest, AddFastCases)
{
    Region region;
    region.addFast({0, 0, 10, 10});
    region.addFast({2, 2, 5, 5});  // inside: no change
    EXPECT_EQ(rectsOf(region), (std::vector<Rect>{{0, 0, 10, 10}}));
    region.addFast({-5, -5, 20, 20});  // containing: replaces
    EXPECT_EQ(rectsOf(region), (std::vector<Rect>{{-5, -5, 20, 20}}));
    // A single rectangle stays in single-rectangle form, with no items.
    EXPECT_EQ(region.getItemCount(), 0);

    Region band;
    band.addFast({0, 0, 10, 10});
    band.addFast({20, 0, 30, 10});
    EXPECT_EQ(itemsOf(band), (std::vector<Rect>{{0, 0, 10, 10}, {20, 0, 30, 10}}));
    // The gap is filled and the new rectangle touches both items, so the band merges into one
    // rectangle.
    band.addFast({10, 0, 20, 10});
    EXPECT_EQ(rectsOf(band), (std::vector<Rect>{{0, 0, 30, 10}}));
    EXPECT_EQ(band.getExtents(), Rect(0, 0, 30, 10));

    Region empty;
    empty.addFast({4, 4, 4, 9});
    EXPECT_TRUE(empty.isEmpty());
}

TEST_F(RegionTest, MoveByShiftsAllButTheEmptyRegion)
{
    Region empty;
    empty.moveBy(5, -5);
    // The empty region keeps all-zero extents rather than moving them to (5, -5).
    EXPECT_EQ(empty.getExtents(), Rect(0, 0, 0, 0));

    Region region;
    fill(region, {{0, 0, 10, 10}, {20, 0, 30, 10}});
    region.moveBy(5, -5);
    EXPECT_EQ(rectsOf(region), (std::vector<Rect>{{5, -5, 15, 5}, {25, -5, 35, 5}}));
    EXPECT_EQ(region.getExtents(), Rect(5, -5, 35, 5));
}

TEST_F(RegionTest, CopyAndExpropriate)
{
    Region source;
    fill(source, {{0, 0, 10, 10}, {20, 0, 30, 10}, {0, 20, 5, 25}});
    Region target;
    fill(target, {{100, 100, 101, 101}, {103, 100, 104, 101}, {100, 103, 101, 104}, {0, 200, 1, 201}});
    // The target has more items than the source, so its extra items must go.
    source.copyTo(target);
    EXPECT_EQ(itemsOf(target), itemsOf(source));
    EXPECT_EQ(target.getExtents(), source.getExtents());

    Region single;
    fill(single, {{1, 2, 3, 4}});
    // Copying a single rectangle turns the target into single-rectangle form.
    single.copyTo(target);
    EXPECT_EQ(target.getItemCount(), 0);
    EXPECT_EQ(target.getExtents(), Rect(1, 2, 3, 4));

    Region taker;
    Region given;
    fill(given, {{0, 0, 10, 10}, {20, 0, 30, 10}});
    taker.expropriate(given);
    EXPECT_EQ(rectsOf(taker), (std::vector<Rect>{{0, 0, 10, 10}, {20, 0, 30, 10}}));
    EXPECT_TRUE(given.isEmpty());
    EXPECT_EQ(given.getItemCount(), 0);
    EXPECT_EQ(given.getExtents(), Rect(0, 0, 0, 0));

    // A single-rectangle giver replaces the taker's two items.
    taker.expropriate(single);
    EXPECT_EQ(rectsOf(taker), (std::vector<Rect>{{1, 2, 3, 4}}));
    EXPECT_TRUE(single.isEmpty());
}

TEST_F(RegionTest, IntersectorWalksThePartsThatMeet)
{
    Region region;
    fill(region, {{0, 0, 10, 10}, {20, 0, 30, 10}, {0, 20, 30, 30}});
    std::vector<Rect> parts;
    // The intersections {5,5,10,10}, {20,5,25,10} and {5,20,25,25}, each shifted by minus the
    // offset {5, 5}.
    for (Region::const_intersector i(region, {5, 5, 25, 25}, {5, 5}); !i.done();)
        parts.push_back(i.next());
    EXPECT_EQ(parts, (std::vector<Rect>{{0, 0, 5, 5}, {15, 0, 20, 5}, {0, 15, 20, 20}}));

    // The column x 12..18 falls in the top band's gap, so the first item it meets is the bottom
    // band, and no item follows it.
    const Region::Item* first = region.getNextIntersectingRect(nullptr, {12, 0, 18, 30});
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->value, Rect(0, 20, 30, 30));
    EXPECT_EQ(region.getNextIntersectingRect(first, {12, 0, 18, 30}), nullptr);

    // Done at once when nothing meets the rectangle, whether it lies beyond the extents or in the
    // gap.
    EXPECT_TRUE(Region::const_intersector(region, {40, 40, 50, 50}, {}).done());
    EXPECT_TRUE(Region::const_intersector(region, {12, 2, 18, 8}, {}).done());
    Region square;
    fill(square, {{0, 0, 10, 10}});
    Region::const_intersector single(square, {5, 5, 20, 20}, {1, 1});
    // A single rectangle yields one part: {5,5,10,10} shifted by minus {1, 1}.
    EXPECT_EQ(single.state(), 1);
    EXPECT_EQ(single.next(), Rect(4, 4, 9, 9));
    EXPECT_TRUE(single.done());
}

} // namespace
