/*
 * Drives Bar layout through a real Pane: makeRoot makes a Bar styled Stack the pane's root at a
 * given size, addChild hangs unstyled Bars with optional outer margins beneath it, and align runs
 * the pane's update, in which the alignment happens. The cases trace child positions, relative to
 * the parent's inner area, in each direction, as well as breadth max, the contradiction message,
 * the flexible child and clamping of extreme sheet values.
 */
#include "zwl/widgets/Bar.h"

#include "zwl/widgets/StackingLayout.h"
#include "zwl/window/WidgetTestSupport_test.h"

#include <climits>
#include <string>
#include <vector>

namespace ZV::ZWL {
namespace {

using GP::Point;
using TestSkin::CapturedMessages;

// Bars stacked in a pane of their own: alignment runs as the window's tick would run it.
class BarTest : public testing::WidgetTest {
protected:
    // The style is applied before the root is set, so the pane sees a styled root; each call
    // resizes the pane and replaces its root, which lets the loops below start afresh.
    std::shared_ptr<Bar> makeRoot(eWidgetAlignment alignment, Point size = {100, 80})
    {
        auto root = std::make_shared<Bar>();
        root->style(alignment, "Stack");
        m_pane.setSize(size);
        m_pane.setRoot(root, "root");
        return root;
    }
    // An unstyled child (no minimum size) of the given size.
    std::shared_ptr<Bar> addChild(Bar& parent, Point size, std::string const& name, Margin outer = {})
    {
        // Unstyled, the child has no minimum size, so the size given here is the one the layout
        // starts from.
        auto child = std::make_shared<Bar>();
        child->setSize(size);
        child->setOuterMargin(outer);
        parent.insertChildWidget(child, name);
        return child;
    }
    void align()
    {
        // An empty region is passed; the checks read only the geometry that the update leaves.
        GP::Region region;
        m_pane.update(region);
    }

    Pane m_pane;
};

TEST_F(BarTest, StacksInAllFourDirectionsWithTheSheetsMarginsAndSpacing)
{
    // A 100 by 80 bar with margins 4 (left), 3 (top), 5 (right), 6 (bottom) and spacing 2; the
    // second child has outer margins 1, 2, 3, 4. Its inner area is 91 by 71.
    useSheet("Bar.Stack { margin-left: 4; margin-top: 3; margin-right: 5; margin-bottom: 6; spacing: 2; }");
    // Traced for Left: first at (0, 0) with the inner height 80 - 3 - 6 = 71; second at x 10 + 2 +
    // 1 = 13, y 2, height 71 - 2 - 4 = 65. For Top: second at y 10 + 2 + 2 = 14, x 1, width 91 - 1
    // - 3 = 87.
    struct Case {
        eWidgetAlignment alignment;
        Point first, second;
        Point firstSize, secondSize;
    } const cases[] = {
        {kWidgetAlignmentLeft, {0, 0}, {13, 2}, {10, 71}, {20, 65}},
        {kWidgetAlignmentTop, {0, 0}, {1, 14}, {91, 10}, {87, 20}},
        // Upwards from (height - bottom margin), rightwards from (width - right margin), both in
        // the inner area's coordinates: the last child sits the top (left) margin lower (further
        // right) than a mirror image of the top-down (left-right) case would place it.
        {kWidgetAlignmentBottom, {0, 64}, {1, 38}, {91, 10}, {87, 20}},
        {kWidgetAlignmentRight, {85, 0}, {60, 2}, {10, 71}, {20, 65}},
    };
    for (Case const& c : cases) {
        // A new root per case, so each direction starts from the same unaligned children.
        auto root = makeRoot(c.alignment);
        auto first = addChild(*root, {10, 10}, "first");
        auto second = addChild(*root, {20, 20}, "second", {1, 2, 3, 4});
        align();
        EXPECT_EQ(root->getSpacing(), 2);
        EXPECT_EQ(root->getMargin(), (Margin{4, 3, 5, 6}));
        EXPECT_EQ(first->getPos(), c.first) << c.alignment;
        EXPECT_EQ(second->getPos(), c.second) << c.alignment;
        EXPECT_EQ(first->getSize(), c.firstSize) << c.alignment;
        EXPECT_EQ(second->getSize(), c.secondSize) << c.alignment;
        // Absolute positions include the bar's margin.
        EXPECT_EQ(second->getAbsolutePos(), (Point{c.second.x + 4, c.second.y + 3})) << c.alignment;
    }
}

TEST_F(BarTest, AVerticalBarWithMargins4AndSpacing2)
{
    // margin: 4 on every side leaves 100 - 8 = 92 across, and the second child starts at 10 + 2 =
    // 12.
    useSheet("Bar.Stack { margin: 4; spacing: 2; }");
    auto root = makeRoot(kWidgetAlignmentTop, {100, 200});
    auto a = addChild(*root, {5, 10}, "a");
    auto b = addChild(*root, {5, 20}, "b");
    align();
    EXPECT_EQ(a->getPos(), Point(0, 0));
    EXPECT_EQ(b->getPos(), Point(0, 12));
    EXPECT_EQ(a->getSize().x, 92);
    EXPECT_EQ(b->getSize().x, 92);
}

TEST_F(BarTest, HiddenAndNoAlignChildrenTakeNoSpace)
{
    auto root = makeRoot(kWidgetAlignmentTop);
    auto hidden = addChild(*root, {10, 10}, "hidden");
    // The inactive child takes no place, and the no-align one keeps its own position and size, so
    // last starts at (0, 0).
    hidden->setActive(false);
    auto free = addChild(*root, {10, 10}, "free");
    free->setNoAlign(true);
    free->setPos({50, 50});
    auto last = addChild(*root, {10, 10}, "last");
    align();
    EXPECT_EQ(last->getPos(), Point(0, 0));
    EXPECT_EQ(free->getPos(), Point(50, 50));
    EXPECT_EQ(free->getSize(), Point(10, 10));
}

TEST_F(BarTest, AnAlignmentOtherThanTheFourStacksNothing)
{
    // Alignment 0 is none of the four directions, so the child is neither moved nor resized.
    auto root = makeRoot(static_cast<eWidgetAlignment>(0));
    auto child = addChild(*root, {10, 10}, "child");
    child->setPos({7, 9});
    align();
    EXPECT_EQ(child->getPos(), Point(7, 9));
    EXPECT_EQ(child->getSize(), Point(10, 10));
}

TEST_F(BarTest, BreadthMaxTakesTheLargestShownChildWithItsOuterMargins)
{
    // A horizontal bar inside the root: its tallest child is 30 high with outer margins 1 and 2,
    // its own top and bottom margins are 3: 39 high. A no-align child counts, a hidden one not.
    useSheet("Bar.Row { margin-top: 3; margin-bottom: 3; }");
    auto root = makeRoot(kWidgetAlignmentTop, {200, 200});
    auto row = std::make_shared<Bar>();
    row->style(kWidgetAlignmentLeft, "Row").styleBreadthMax();
    root->insertChildWidget(row, "row");
    addChild(*row, {10, 30}, "tall", {0, 1, 0, 2});
    addChild(*row, {10, 12}, "short");
    auto hidden = addChild(*row, {10, 90}, "hidden");
    hidden->setActive(false);
    align();
    EXPECT_EQ(row->getSize(), Point(200, 39));
    // The no-align child counts toward the breadth: 50 + 3 + 3 = 56.
    auto free = addChild(*row, {10, 50}, "free");
    free->setNoAlign(true);
    align();
    EXPECT_EQ(row->getSize().y, 56);
}

TEST_F(BarTest, BreadthMaxOfAVerticalBarTakesTheWidestChildWithItsOuterMargins)
{
    // Traced: narrow gives 25 + 2 + 3 = 30 and wide 40 + 1 + 1 = 42; with the column's margins 2
    // and 1 the width is 45, and the root's left layout gives it the full 200 of height.
    useSheet("Bar.Column { margin-left: 2; margin-right: 1; }");
    auto root = makeRoot(kWidgetAlignmentLeft, {200, 200});
    auto column = std::make_shared<Bar>();
    column->style(kWidgetAlignmentTop, "Column").styleBreadthMax();
    root->insertChildWidget(column, "column");
    addChild(*column, {25, 10}, "narrow", {2, 0, 3, 0});
    addChild(*column, {40, 10}, "wide", {1, 0, 1, 0});
    align();
    EXPECT_EQ(column->getSize(), Point(45, 200));
}

TEST_F(BarTest, ABreadthGivenByTheSheetIsReportedOncePerStyleChangeAndWins)
{
    CapturedMessages messages;
    // The rule sets height 25 while breadth max would compute 30 from the tall child; the sheet's
    // value wins and one message is logged.
    useSheet("Bar.Row {\n  height: 25;\n}");
    auto root = makeRoot(kWidgetAlignmentTop, {200, 200});
    auto row = std::make_shared<Bar>();
    row->style(kWidgetAlignmentLeft, "Row").styleBreadthMax();
    root->insertChildWidget(row, "row");
    addChild(*row, {10, 30}, "tall");
    align();
    ASSERT_EQ(messages.messages().size(), 1u);
    // The message must start with the fixed text and end with the stated suffix; the source and
    // line between them are not checked.
    EXPECT_EQ(messages.messages()[0].find("Layout contradiction - height of Bar row is given at line "), 0u) << messages.messages()[0];
    EXPECT_NE(messages.messages()[0].find(" of the stylesheet but also computed automatically by styleBreadthXXX!!!"), std::string::npos)
        << messages.messages()[0];
    EXPECT_EQ(row->getSize().y, 25);
    // Aligning again without a style change says nothing more.
    row->setAlign();
    align();
    EXPECT_EQ(messages.messages().size(), 1u);
    row->setStyleSheetChanged();
    align();
    EXPECT_EQ(messages.messages().size(), 2u);
}

TEST_F(BarTest, TheFlexibleChildTakesTheLengthTheOthersLeave)
{
    useSheet("Bar.Stack { margin: 5; spacing: 4; }");
    auto root = makeRoot(kWidgetAlignmentLeft, {200, 50});
    auto a = addChild(*root, {30, 10}, "a");
    auto flexible = addChild(*root, {10, 10}, "flexible", {2, 0, 3, 0});
    auto c = addChild(*root, {40, 10}, "c");
    // Index 1 is the second inserted child, the one with outer margins 2 and 3.
    root->setFlexibleIndex(1);
    align();
    // 200 - 10 (margins) - (30 + 4) - (40 + 4) - 5 (its outer margins) = 107.
    EXPECT_EQ(flexible->getSize().x, 107);
    // c starts after a and its spacing (34), the flexible child with its outer margins (2 + 107 +
    // 3) and one more spacing (4), so it ends at 190, the inner width 200 - 10.
    EXPECT_EQ(c->getPos().x, 34 + 2 + 107 + 3 + 4);
    EXPECT_EQ(c->getPos().x + 40, 190);
    EXPECT_EQ(a->getPos().x, 0);
}

TEST_F(BarTest, ExtremeGeometryFromTheSheetIsClampedInsteadOfOverflowing)
{
    // Every sum here would overflow 32 bits (the sanitizer build stops on that).
    useSheet("Bar.Stack { margin-left: 2147483647; margin-top: -2147483647; margin-right: -2147483647; margin-bottom: 2147483647;"
             " spacing: 2147483647; }"
             "Bar.Huge { min-width: 2147483647; min-height: 2147483647; outer-margin: 2147483647; }"
             "Bar.Row { margin: 2147483647; }");
    for (eWidgetAlignment alignment : {kWidgetAlignmentLeft, kWidgetAlignmentTop, kWidgetAlignmentBottom, kWidgetAlignmentRight}) {
        // Each direction gets a new root with three children at the int limits and a breadth-max
        // row holding an INT_MAX child with INT_MAX outer margins; the flexible index 0 brings in
        // the flexible resize as well.
        auto root = makeRoot(alignment, {627, 335});
        std::vector<std::shared_ptr<Widget>> children;
        for (int i = 0; i < 3; ++i) {
            auto huge = std::make_shared<Bar>();
            huge->style(alignment, "Huge");
            root->insertChildWidget(huge, "huge" + std::to_string(i));
            children.push_back(huge);
        }
        auto row = std::make_shared<Bar>();
        row->style(kWidgetAlignmentLeft, "Row").styleBreadthMax();
        root->insertChildWidget(row, "row");
        addChild(*row, {INT_MAX, INT_MAX}, "inner", {INT_MAX, INT_MAX, INT_MAX, INT_MAX});
        root->setFlexibleIndex(0);
        align();
        for (auto const& child : root->getChildren()) {
            // Positions are compared in 64 bits, so a value pushed past the geometry limit is
            // caught rather than wrapping.
            EXPECT_LE(std::abs(std::int64_t(child->getPos().x)), Layout::kGeometryLimit) << alignment;
            EXPECT_LE(std::abs(std::int64_t(child->getPos().y)), Layout::kGeometryLimit) << alignment;
        }
        EXPECT_LE(row->getSize().y, Layout::kGeometryLimit);
    }
}

} // namespace
} // namespace ZV::ZWL
