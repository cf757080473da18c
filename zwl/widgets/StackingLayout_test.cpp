#include "zwl/widgets/StackingLayout.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

namespace ZV::ZWL::Layout {
namespace {

using ZV::GP::Point;

struct FakeChild {
    Point size;
    Sides outer;
    Point pos{-999, -999};
    int minCross = 0;
};

struct FakeAccess {
    static Point size(FakeChild const& c) { return c.size; }
    static Sides outerMargin(FakeChild const& c) { return c.outer; }
    static void setPos(FakeChild& c, Point p) { c.pos = p; }
    static void setArrangedWidth(FakeChild& c, int w) { c.size.x = std::max(w, c.minCross); }
    static void setArrangedHeight(FakeChild& c, int h) { c.size.y = std::max(h, c.minCross); }
};

std::vector<FakeChild*> pointers(std::vector<FakeChild>& children)
{
    std::vector<FakeChild*> p;
    for (FakeChild& c : children)
        p.push_back(&c);
    return p;
}

TEST(StackingLayout, FourDirectionsWithMarginsAndSpacing)
{
    // A 100 by 80 bar with margins 4 (left), 3 (top), 5 (right), 6 (bottom) and spacing 2; two
    // children 10 by 10 and 20 by 20, the second with outer margins 1, 2, 3, 4.
    Sides const margin{4, 3, 5, 6};
    struct Case {
        eWidgetAlignment direction;
        Point first, second;
        Point firstSize, secondSize;
    } const cases[] = {
        // Rightwards: the second at 10 + 2 + its outer left; both as high as the inner height
        // (71) less their outer top and bottom.
        {kWidgetAlignmentLeft, {0, 0}, {13, 2}, {10, 71}, {20, 65}},
        // Downwards: the widths are the inner width (91) less the outer left and right.
        {kWidgetAlignmentTop, {0, 0}, {1, 14}, {91, 10}, {87, 20}},
        // Upwards from height - bottom margin (74), not from the inner height.
        {kWidgetAlignmentBottom, {0, 64}, {1, 38}, {91, 10}, {87, 20}},
        // Leftwards from width - right margin (95).
        {kWidgetAlignmentRight, {85, 0}, {60, 2}, {10, 71}, {20, 65}},
    };
    for (Case const& c : cases) {
        std::vector<FakeChild> children{{{10, 10}, {}}, {{20, 20}, {1, 2, 3, 4}}};
        stack<FakeAccess>(c.direction, 2, {100, 80}, margin, pointers(children));
        EXPECT_EQ(children[0].pos, c.first) << c.direction;
        EXPECT_EQ(children[1].pos, c.second) << c.direction;
        EXPECT_EQ(children[0].size, c.firstSize) << c.direction;
        EXPECT_EQ(children[1].size, c.secondSize) << c.direction;
    }
}

TEST(StackingLayout, AVerticalBarWithMargins4AndSpacing2)
{
    std::vector<FakeChild> children{{{5, 10}, {}}, {{5, 20}, {}}};
    stack<FakeAccess>(kWidgetAlignmentTop, 2, {100, 200}, {4, 4, 4, 4}, pointers(children));
    EXPECT_EQ(children[0].pos, Point(0, 0));
    EXPECT_EQ(children[1].pos, Point(0, 12));
    EXPECT_EQ(children[0].size.x, 92);
    EXPECT_EQ(children[1].size.x, 92);
}

TEST(StackingLayout, TheLengthAlongTheDirectionIsReadAfterTheCrossSizeWasForced)
{
    // A child whose minimum keeps it 50 wide in a vertical bar of 30 still takes its height only;
    // in a horizontal bar its clamped width moves the next child.
    std::vector<FakeChild> children{{{10, 10}, {}, {-1, -1}, 50}, {{10, 10}, {}}};
    stack<FakeAccess>(kWidgetAlignmentLeft, 0, {200, 30}, {}, pointers(children));
    EXPECT_EQ(children[0].size, Point(10, 50));
    EXPECT_EQ(children[1].pos, Point(10, 0));
}

TEST(StackingLayout, AnUnknownDirectionStacksNothing)
{
    std::vector<FakeChild> children{{{10, 10}, {}}};
    for (std::uint32_t direction : {0u, 0x11u, 0x2u})
        stack<FakeAccess>(static_cast<eWidgetAlignment>(direction), 0, {100, 100}, {}, pointers(children));
    EXPECT_EQ(children[0].pos, Point(-999, -999));
    EXPECT_EQ(children[0].size, Point(10, 10));
}

TEST(StackingLayout, ExtremeMarginsSizesAndSpacingAreClampedInsteadOfOverflowing)
{
    std::int64_t const huge = INT_MAX;
    for (eWidgetAlignment direction : {kWidgetAlignmentLeft, kWidgetAlignmentTop, kWidgetAlignmentBottom, kWidgetAlignmentRight}) {
        std::vector<FakeChild> children{{{INT_MAX, INT_MAX}, {huge, huge, huge, huge}}, {{INT_MAX, INT_MAX}, {-huge, -huge, huge, huge}},
                                        {{10, 10}, {}}};
        stack<FakeAccess>(direction, INT_MAX, {INT_MAX, INT_MAX}, {-huge, huge, -huge, huge}, pointers(children));
        for (FakeChild const& c : children) {
            EXPECT_LE(std::abs(std::int64_t(c.pos.x)), kGeometryLimit) << direction;
            EXPECT_LE(std::abs(std::int64_t(c.pos.y)), kGeometryLimit) << direction;
        }
        // A child far along the bar stays far along it, not wrapped round to the other side.
        if (direction == kWidgetAlignmentLeft) {
            EXPECT_EQ(children[2].pos.x, kGeometryLimit);
        }
        if (direction == kWidgetAlignmentBottom) {
            EXPECT_EQ(children[2].pos.y, -kGeometryLimit);
        }
    }
    EXPECT_EQ(flexibleLength(INT_MAX, -huge, -huge, -huge, INT_MIN, INT_MIN), kGeometryLimit);
    EXPECT_EQ(flexibleLength(INT_MIN, huge, huge, huge, huge, huge), -kGeometryLimit);
}

} // namespace
} // namespace ZV::ZWL::Layout
