// The widget tree, geometry, state setters, marks and style reading.

#include "zwl/widget/ProbeWidget_test.h"

#include "zwl/resource/testsupport/TestPictures.h"
#include "zwl/resource/testsupport/TestSkin.h"
#include "zwl/style/StyleSheetManager.h"

#include <climits>

namespace ZV::ZWL::testing {
namespace {

// Fixture for the widget-tree tests; it adds only useSheet, and each test builds its widgets under
// the fixture's root and settles pending work with tick.
class WidgetTreeTest : public PaneTest {
protected:
    // Replaces the text of the manager's default style sheet, so style lookups made after this
    // call read these rules; call it before the widgets that must see them are ticked.
    static void useSheet(std::string const& text) { StyleSheetManager::get()->getDefaultStyleSheet().createDirect(text); }
};

// Order of the rules, traced from the cases: the size is raised to the minimum, lowered to a
// nonzero maximum, floored at 0 and capped at 1 << 24. For example, minimum 30 with maximum 20 and
// request 5 gives 20, because the maximum is applied last.
TEST_F(WidgetTreeTest, SizeIsClampedBetweenMinimumAndMaximum)
{
    struct Case {
        GP::Point minimum, maximum, requested, expected;
    } const cases[] = {
        {{10, 10}, {0, 0}, {5, 500}, {10, 500}},   // a maximum of 0 never limits
        {{10, 10}, {40, 30}, {50, 50}, {40, 30}},  // the maximum limits
        {{30, 30}, {20, 20}, {5, 5}, {20, 20}},    // a maximum below the minimum wins
        {{0, 0}, {0, 0}, {-5, -7}, {0, 0}},        // never negative
        {{0, 0}, {0, 0}, {INT_MAX, INT_MAX}, {1 << 24, 1 << 24}}, // kept within the geometry limit
    };
    // A fresh widget per case keeps one case's limits out of the next; minimum, then maximum, then
    // size is the order the expectations assume, and the streamed request labels a failing case.
    for (auto const& c : cases) {
        auto widget = std::make_shared<ProbeWidget>();
        widget->setMinSize(c.minimum);
        widget->setMaxSize(c.maximum);
        widget->setSize(c.requested);
        EXPECT_EQ(widget->getSize(), c.expected) << c.requested.x << "," << c.requested.y;
    }
}

TEST_F(WidgetTreeTest, SettersThatChangeNothingMarkNothing)
{
    // The tick settles the marks left by the insertion, so the two asserts below start from a pane
    // and child with nothing pending.
    auto child = addProbe(*root, "child", {0, 0, 20, 20});
    tick();
    ASSERT_EQ(pane->getFlags(), 0u);
    ASSERT_EQ(child->getInvalidAspects(), 0u);

    // These calls repeat the child's current size, position and empty margin; the attribute goes
    // through two values, and any mark those leave is cleared by the following tick.
    child->setSize({20, 20});
    child->setPos({0, 0});
    child->setMargin({});
    child->setAttribute(zv::symbol("kind"), "");
    child->setAttribute(zv::symbol("kind"), "a");
    tick();
    ASSERT_EQ(pane->getFlags(), 0u);
    // Only the calls after the second tick are judged: the same attribute value again, and enabled
    // and active states the child already has, must leave the pane flags, the invalid aspects and
    // the style-changed flag all clear.
    child->setAttribute(zv::symbol("kind"), "a");
    child->setEnabled(true);
    child->setActive(true);
    EXPECT_EQ(pane->getFlags(), 0u);
    EXPECT_EQ(child->getInvalidAspects(), 0u);
    EXPECT_FALSE(child->hasFlags(Widget::kFlagStyleChanged));
}

TEST_F(WidgetTreeTest, NewAttributeValueMarksTheSubtreeStyleChanged)
{
    auto parent = addProbe(*root, "parent", {0, 0, 50, 50});
    auto child = addProbe(*parent, "child", {0, 0, 20, 20});
    tick();
    ASSERT_FALSE(child->hasFlags(Widget::kFlagStyleChanged));
    // No tick follows, so the flags below are set by setAttribute itself, and they reach the child
    // as well as the widget whose attribute changed.
    parent->setAttribute(zv::symbol("kind"), "big");
    EXPECT_TRUE(parent->hasFlags(Widget::kFlagStyleChanged));
    EXPECT_TRUE(child->hasFlags(Widget::kFlagStyleChanged));
    EXPECT_EQ(*parent->getAttribute(zv::symbol("kind")), "big");
}

TEST_F(WidgetTreeTest, InsertingAWidgetWithAParentMovesIt)
{
    auto a = addProbe(*root, "a", {0, 0, 50, 50});
    auto b = addProbe(*root, "b", {50, 0, 100, 50});
    // child is the only entry in a's children, so a->getChildren().front() below is the same
    // widget.
    auto child = addProbe(*a, "first", {0, 0, 10, 10});
    // The argument is the old parent's own entry, which the move erases.
    b->insertChildWidget(a->getChildren().front(), "second");
    // The move empties the old parent, renames the child to the id passed to insertChildWidget,
    // and keeps it in the same pane because b shares it.
    EXPECT_TRUE(a->getChildren().empty());
    ASSERT_EQ(b->getChildren().size(), 1u);
    EXPECT_EQ(child->getParent(), b.get());
    EXPECT_EQ(child->getId(), zv::symbol("second"));
    EXPECT_EQ(child->getPane(), pane.get());
}

TEST_F(WidgetTreeTest, ErasedChildLeavesThePaneAndIsHidden)
{
    auto child = addProbe(*root, "child", {0, 0, 10, 10});
    tick();
    // shows records each onShow argument; the tick delivers the first true.
    ASSERT_EQ(child->shows, std::vector<bool>{true});
    // Erasing needs no tick: the child is detached from pane and parent and receives onShow(false)
    // during the call.
    root->eraseChild(*child);
    EXPECT_EQ(child->getPane(), nullptr);
    EXPECT_EQ(child->getParent(), nullptr);
    EXPECT_EQ(child->shows, (std::vector<bool>{true, false}));
    EXPECT_TRUE(root->getChildren().empty());
}

// Disabling a widget whose parent is already disabled is kept when the parent is enabled again.
TEST_F(WidgetTreeTest, DisablingUnderADisabledParentIsNotLost)
{
    auto parent = addProbe(*root, "parent", {0, 0, 50, 50});
    auto child = addProbe(*parent, "child", {0, 0, 20, 20});
    tick();
    // The first tick settles the insertion; the second carries the parent's disabled state down to
    // the child.
    parent->setEnabled(false);
    tick();
    ASSERT_FALSE(child->isEnabled());
    // Disabled while its parent is still disabled, then the parent is enabled before any tick; the
    // child's own setting must stay in force.
    child->setEnabled(false);
    parent->setEnabled(true);
    tick();
    EXPECT_TRUE(parent->isEnabled());
    EXPECT_FALSE(child->isEnabled());
    child->setEnabled(true);
    tick();
    EXPECT_TRUE(child->isEnabled());
}

TEST_F(WidgetTreeTest, StylePropertyWithoutAPaneIsTheDefault)
{
    auto loose = std::make_shared<ProbeWidget>();
    // found starts true so the expectation proves getStyleProperty writes false rather than
    // leaving it alone.
    bool found = true;
    EXPECT_EQ(loose->getStyleProperty<int>(zv::symbol("spacing"), 7, &found), 7);
    EXPECT_FALSE(found);
}

TEST_F(WidgetTreeTest, StylePropertiesAreReadByType)
{
    // Each property is read once as int and once as bool; the cases record which types accept
    // which sheet values.
    useSheet("Probe { count: 3; off: no; colour: #ff0000; word: yes; name: left; }");
    struct Case {
        char const* name;
        int intValue;
        bool intFound;
        bool boolValue;
        bool boolFound;
    } const cases[] = {
        {"count", 3, true, true, true},
        {"off", 0, true, false, true},      // "no" is every type's empty value
        {"colour", -1, false, false, false}, // a colour is no int
        {"word", -1, false, true, true},
        {"missing", -1, false, false, false},
    };
    for (auto const& c : cases) {
        // found is reset per case and reused by both reads, so each pair of expectations checks
        // the read just before it.
        bool found = false;
        EXPECT_EQ(root->getStyleProperty<int>(std::string(c.name), -1, &found), c.intValue) << c.name;
        EXPECT_EQ(found, c.intFound) << c.name;
        EXPECT_EQ(root->getStyleProperty<bool>(std::string(c.name), false, &found), c.boolValue) << c.name;
        EXPECT_EQ(found, c.boolFound) << c.name;
    }
    // The same colour that fails as an int is read as the unsigned 0xFFFF0000.
    EXPECT_EQ(root->getStyleProperty<unsigned>(std::string("colour"), 0u), 0xFFFF0000u);
    EXPECT_EQ(root->getStyleProperty<std::string>(std::string("name"), std::string()), "left");
}

TEST_F(WidgetTreeTest, ANewStyleNameIsLookedUpAnew)
{
    useSheet("Probe.one { level: 1; } Probe.two { level: 2; }");
    // The assert makes sure the first style was resolved before the name changes, so the second
    // read must not reuse it.
    root->setStyle("one");
    ASSERT_EQ(root->getStyleProperty<int>(std::string("level"), 0), 1);
    root->setStyle("two");
    EXPECT_EQ(root->getStyleProperty<int>(std::string("level"), 0), 2);
    EXPECT_EQ(root->getStyle(), zv::symbol("two"));
}

// A widget moved under another parent answers from its new ancestors, not from the candidates
// cached for the old ones.
TEST_F(WidgetTreeTest, MovedWidgetDropsItsCachedStyle)
{
    // Each rule matches any Probe below the widget with id left or right, so the value depends
    // only on the ancestors.
    useSheet("Probe#left Probe { size-class: 1; } Probe#right Probe { size-class: 2; }");
    auto left = addProbe(*root, "left", {0, 0, 50, 50});
    auto right = addProbe(*root, "right", {50, 0, 100, 50});
    auto child = addProbe(*left, "child", {0, 0, 10, 10});
    auto grandchild = addProbe(*child, "grandchild", {0, 0, 5, 5});
    tick();
    // Both reads before the move fill whatever lookup state the widgets keep for their ancestors
    // under left.
    ASSERT_EQ(child->getStyleProperty<int>(std::string("size-class"), 0), 1);
    ASSERT_EQ(grandchild->getStyleProperty<int>(std::string("size-class"), 0), 1);
    // Only the direct child is moved; the grandchild must also answer 2, so the drop reaches the
    // moved widget's descendants.
    right->insertChildWidget(child, "child");
    EXPECT_EQ(child->getStyleProperty<int>(std::string("size-class"), 0), 2);
    EXPECT_EQ(grandchild->getStyleProperty<int>(std::string("size-class"), 0), 2);
}

TEST_F(WidgetTreeTest, StyleSetsMarginsAndLimits)
{
    // margin: 3 sets all four sides and margin-left: 5 then overrides the left one, giving
    // Margin{5, 3, 3, 3} in left, top, right, bottom order.
    useSheet("Probe.boxed { margin: 3; margin-left: 5; outer-margin-top: 2; width: 40; min-height: 12; }");
    auto child = addProbe(*root, "child", {0, 0, 10, 10});
    child->styleDefault("boxed");
    tick();
    EXPECT_EQ(child->getMargin(), (Margin{5, 3, 3, 3}));
    EXPECT_EQ(child->getOuterMargin(), (Margin{0, 2, 0, 0}));
    EXPECT_EQ(child->getSize(), (GP::Point{40, 18})); // styleDefault's minimum 18 and the styled width
    EXPECT_EQ(child->getMinSize(), (GP::Point{40, 12}));
}

// A skin folder in the working directory holding a 30 by 20 picture.
class PictureStyleTest : public WidgetTreeTest {
protected:
    // The picture and the working directory are prepared and skin search is turned on before the
    // base SetUp, so the pane built there can find box.png; TearDown undoes them in reverse order.
    void SetUp() override
    {
        m_skin.write("skin/pictures/box.png", TestPictures::solidPng(30, 20, 0xFF336699));
        m_workingDirectory = std::make_unique<TestSkin::WorkingDirectory>(m_skin.path());
        Lib::setSearchSkinDirectory(true);
        WidgetTreeTest::SetUp();
    }
    void TearDown() override
    {
        WidgetTreeTest::TearDown();
        Lib::setSearchSkinDirectory(false);
        m_workingDirectory.reset();
    }

    TestSkin::TempFolder m_skin;
    std::unique_ptr<TestSkin::WorkingDirectory> m_workingDirectory;
};

// A picture that is not resizable along an axis fixes the widget's extent there to one frame,
// with the margins unless the picture covers them.
TEST_F(PictureStyleTest, APictureFixesTheExtentsItCannotStretch)
{
    // Traced sizes: plain adds margin 2 on each side to one frame, 30 + 4 = 34 by 20 + 4 = 24;
    // covering counts the margins inside the picture, 30 by 20; stretching keeps the requested 50
    // by 40; wide keeps its width 50 and takes height 24.
    useSheet("Probe.plain { image: url('box.png'); margin: 2; }"
             "Probe.covering { image: url('box.png'); margin: 2; picture-includes-margin: true; }"
             "Probe.stretching { image: url('box.png'); margin: 2; fixed: 4; }"
             "Probe.wide { image: url('box.png'); margin: 2; fixed-left: 4; }");
    struct Case {
        char const* style;
        GP::Point size;
    } const cases[] = {
        {"plain", {34, 24}},
        {"covering", {30, 20}},
        {"stretching", {50, 40}}, // resizable both ways: the widget keeps its size
        {"wide", {50, 24}},       // resizable across only
    };
    for (auto const& c : cases) {
        // Each case gets its own probe named after its style, started at 50 by 40 so a kept extent
        // is distinguishable from a frame.
        auto probe = addProbe(*root, c.style, {0, 0, 50, 40});
        probe->setStyle(c.style);
        // setStyle alone is followed by setStyleSheetChanged so the tick re-reads the style and
        // applies the picture.
        probe->setStyleSheetChanged();
        tick();
        EXPECT_EQ(probe->getSize(), c.size) << c.style;
    }
}

TEST_F(WidgetTreeTest, StyledPositionTakesTheWidgetOutOfTheLayout)
{
    useSheet("Probe.placed { x: 7; }");
    // The start position (1, 1) shows that the styled x replaces x and y falls to 0, and that the
    // widget is then marked no-align.
    auto child = addProbe(*root, "child", {1, 1, 10, 10});
    child->setStyle("placed");
    child->setStyleSheetChanged();
    tick();
    EXPECT_EQ(child->getPos(), (GP::Point{7, 0}));
    EXPECT_TRUE(child->isNoAlign());
}

// Extreme geometry from a sheet neither overflows the alignment arithmetic nor yields a clip
// outside the pane.
TEST_F(WidgetTreeTest, ExtremeGeometryIsClamped)
{
    // Every value is near the int limits; the sheet's margin and outer margin end up at plus and
    // minus 1 << 24, as checked below.
    useSheet("Probe.huge { margin: 2147483647; outer-margin: -2147483647; max-width: 2147483647; min-width: 2147483647; }");
    auto outer = addProbe(*root, "outer", {0, 0, 10, 10});
    outer->styleDefault("huge");
    outer->setPos({INT_MAX, INT_MIN});
    auto inner = addProbe(*outer, "inner", {0, 0, 10, 10});
    inner->setPos({INT_MAX, INT_MAX});
    inner->setSize({INT_MAX, INT_MAX});
    auto deeper = addProbe(*inner, "deeper", {0, 0, 10, 10});
    deeper->setPos({INT_MAX, INT_MAX});
    // After the tick, positions at INT_MAX and INT_MIN through three levels must still give each
    // widget an empty clip rectangle.
    tick();
    EXPECT_EQ(outer->getMargin().left, 1 << 24);
    EXPECT_EQ(outer->getOuterMargin().top, -(1 << 24));
    for (Widget* widget : {static_cast<Widget*>(outer.get()), static_cast<Widget*>(inner.get()), static_cast<Widget*>(deeper.get())})
        EXPECT_TRUE(widget->getClipRect().isEmpty());
    // Spacings of INT_MAX and INT_MIN are passed straight to the layout; the collected extents
    // must stay within the pane's 0 to 200 columns.
    root->arrangeChilds(kWidgetAlignmentTop, INT_MAX);
    root->arrangeChilds(kWidgetAlignmentRight, INT_MIN);
    tick();
    EXPECT_TRUE(collected.getExtents().left >= 0 && collected.getExtents().right <= 200);
}

TEST_F(WidgetTreeTest, ChildrenAreStackedByTheLayout)
{
    // With margin 4 on each side of the 200-wide root, children get the inner width 200 - 8 = 192;
    // positions are relative to that inner area.
    root->setMargin({4, 4, 4, 4});
    auto first = addProbe(*root, "first", {0, 0, 10, 10});
    auto second = addProbe(*root, "second", {0, 0, 10, 20});
    auto hidden = addProbe(*root, "hidden", {0, 0, 10, 30});
    hidden->setActive(false);
    // Traced: first at y 0, second at 10 + 2 = 12; the inactive child takes no place and keeps its
    // 10 by 30 size.
    root->arrangeChilds(kWidgetAlignmentTop, 2);
    EXPECT_EQ(first->getPos(), (GP::Point{0, 0}));
    EXPECT_EQ(second->getPos(), (GP::Point{0, 12}));
    EXPECT_EQ(first->getSize(), (GP::Point{192, 10}));
    EXPECT_EQ(second->getSize(), (GP::Point{192, 20}));
    EXPECT_EQ(hidden->getSize(), (GP::Point{10, 30}));
}

TEST_F(WidgetTreeTest, ZOrderIsAscendingAndStable)
{
    // Unstyled children have z-index 0, so the expected order is c (-1), then b and d (0), then a
    // (5).
    useSheet("Probe.top { z-index: 5; } Probe.bottom { z-index: -1; }");
    auto a = addProbe(*root, "a", {0, 0, 10, 10});
    auto b = addProbe(*root, "b", {0, 0, 10, 10});
    auto c = addProbe(*root, "c", {0, 0, 10, 10});
    auto d = addProbe(*root, "d", {0, 0, 10, 10});
    a->styleDefault("top");
    c->styleDefault("bottom");
    tick();
    std::vector<Widget*> order;
    for (auto const& child : root->getChildrenByZIndex())
        order.push_back(child.get());
    // b stays ahead of d because equal z-indexes keep the order the children were inserted in.
    EXPECT_EQ(order, (std::vector<Widget*>{c.get(), b.get(), d.get(), a.get()}));
}

TEST_F(WidgetTreeTest, HidingDeliversOnShowFalseAtTheNextAlignment)
{
    auto parent = addProbe(*root, "parent", {0, 0, 50, 50});
    auto child = addProbe(*parent, "child", {0, 0, 20, 20});
    tick();
    // Deactivating does not call onShow at once: the child's record is unchanged until the next
    // tick.
    parent->setActive(false);
    EXPECT_EQ(child->shows, std::vector<bool>{true});
    tick();
    // The tick delivers onShow(false) both to the parent and to its child, and true to the child
    // again after reactivation.
    EXPECT_EQ(parent->shows, (std::vector<bool>{true, false}));
    EXPECT_EQ(child->shows, (std::vector<bool>{true, false}));
    EXPECT_FALSE(child->isShown());
    parent->setActive(true);
    tick();
    EXPECT_EQ(child->shows, (std::vector<bool>{true, false, true}));
    EXPECT_TRUE(child->isShown());
}

} // namespace
} // namespace ZV::ZWL::testing
