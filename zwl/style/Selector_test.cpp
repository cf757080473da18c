// Selectors: specificity and which widgets they apply to.

#include "zwl/style/Selector.h"

#include "zwl/Core/Lib.h"
#include "zwl/style/StyleTestSupport.h"
#include "zwl/widgets/Bar.h"

#include <gtest/gtest.h>

namespace ZV::ZWL {
namespace {

using test::ClassWidget;
using test::makeChain;
using test::selectorOf;

// One row of the table: the selector text and the value getSpecifity must give for it.
struct SpecificityCase {
    std::string selector;
    std::uint32_t specificity;
};

class SelectorSpecificity : public ::testing::TestWithParam<SpecificityCase> {};

TEST_P(SelectorSpecificity, OfTheSelectorText)
{
    // The streamed text names the failing row, since the generated test names are only indexes.
    EXPECT_EQ(selectorOf(GetParam().selector).getSpecifity(), GetParam().specificity) << GetParam().selector;
}

// Joins `times` copies of `part` with single spaces, so spaced("A", 3) is "A A A": the selector's
// own part and two ancestor parts, each with the class A.
std::string spaced(std::string const& part, int times)
{
    std::string text;
    for (int i = 0; i < times; ++i)
        text += (i ? " " : "") + part;
    return text;
}

// "A" followed by `names` tests on distinct names a0, a1 and so on; manyAttributes(2) is
// "A[a0=x][a1=x]", which is two attribute names and one class.
std::string manyAttributes(int names)
{
    std::string text = "A";
    for (int i = 0; i < names; ++i)
        text += "[a" + std::to_string(i) + "=x]";
    return text;
}

INSTANTIATE_TEST_SUITE_P(
    Table, SelectorSpecificity,
    ::testing::Values(SpecificityCase{"*", 0}, SpecificityCase{"Button", 1}, SpecificityCase{"Button:down", 257},
                      SpecificityCase{"Bar Button", 2}, SpecificityCase{"*.x", 0x10000},
                      SpecificityCase{"*#ok", 0x1000000}, SpecificityCase{"Button[a=b][a^=c]", 17},
                      SpecificityCase{"Bar.x Button:down:!over", 0x10000 + 1 + 1 + 512},
                      SpecificityCase{"Button:hover", 1},
                      // Each field saturates instead of carrying into the next stronger one.
                      SpecificityCase{manyAttributes(16), 15 * 16 + 1},
                      SpecificityCase{spaced("A", 16), 15}));

// A selector of `parts` parts, each with an id or a style.
Selector builtSelector(int parts, bool ids)
{
    // The own part has no class, and each of the parts - 1 parent parts holds only an id or a
    // style, so only the id or style field grows.
    Selector selector(0, "built");
    std::string const name = "a";
    selector.getClassSelector().set("", ids ? "" : name, ids ? name : "");
    for (int i = 1; i < parts; ++i) {
        Selector::tParentSelector parent;
        (ids ? parent.id : parent.style) = zv::symbol(name);
        selector.getParents().push_back(parent);
    }
    return selector;
}

// 256 ids no longer wrap to nothing, and 16 attribute names or classes stay below one state or
// one attribute name more. (Sheets give at most 64 parts; selectors built in code may have more.)
TEST(SelectorSpecificity, NoNumberOfWeakerPartsOutranksAStrongerOne)
{
    // Without saturation, 256 ids would be 0x100000000 and wrap to nothing; they stop at 255
    // instead.
    EXPECT_EQ(builtSelector(256, true).getSpecifity(), 0xFF000000u);
    // 300 styles stop at 255 in their field: 0xFF0000.
    EXPECT_EQ(builtSelector(300, false).getSpecifity(), 0xFF0000u);
    EXPECT_GT(builtSelector(256, true).getSpecifity(), selectorOf("*#a").getSpecifity());
    // At most 0xFF0000 from styles, which is still below the 0x1000000 of one id.
    EXPECT_LT(builtSelector(256, false).getSpecifity(), selectorOf("*#a").getSpecifity());
    // 241 from 15 attribute names and a class, against 257 from a class and one state test.
    EXPECT_LT(selectorOf(manyAttributes(16)).getSpecifity(), selectorOf("A:down").getSpecifity());
    // 15 saturated classes, against 17 from one class and one attribute name.
    EXPECT_LT(selectorOf(spaced("A", 16)).getSpecifity(), selectorOf("A[x=y]").getSpecifity());
}

class SelectorMatching : public ::testing::Test {
protected:
    // Each test runs between init and deInit; the widgets a test body makes are locals, so they
    // are destroyed before this destructor runs.
    SelectorMatching() { Lib::init(); }
    ~SelectorMatching() override { Lib::deInit(); }

    static bool applies(std::string const& selector, Widget const& widget)
    {
        // The text is compiled anew on every call and given the full test: classes, ids, styles,
        // attributes and the widget's states at this moment.
        return selectorOf(selector).doesApplyNow(widget);
    }
};

TEST_F(SelectorMatching, DirectParentAndAncestor)
{
    // Index 0 is the outermost widget, and the last index is the one the selectors are tried on.
    auto const near = makeChain({"Bar", "Button"});
    auto const far = makeChain({"Bar", "Label", "Button"});
    EXPECT_TRUE(applies("Bar::Button", *near[1]));
    // The Label between Bar and Button breaks the "::" demand for an immediate parent.
    EXPECT_FALSE(applies("Bar::Button", *far[2]));
    EXPECT_TRUE(applies("Bar Button", *near[1]));
    EXPECT_TRUE(applies("Bar Button", *far[2]));
    // The Bar itself has no Bar above it, so it fails.
    EXPECT_FALSE(applies("Bar Button", *near[0]));
}

// Only the first parent part is tried again higher up; later parts take the nearest match.
TEST_F(SelectorMatching, ChainSearch)
{
    auto const chain = makeChain({"Pane", "Bar", "Bar", "Button"});
    EXPECT_TRUE(applies("Pane Bar::Button", *chain[3]));
    // The nearest Bar has a Bar for its parent, which fails "Pane::"; the first parent part is
    // then sought again higher up and matches the grandparent, whose parent is the Pane.
    EXPECT_TRUE(applies("Pane::Bar Button", *chain[3])); // Bar at the grandparent, retried
    // Bar is bound to the immediate parent, so it cannot be sought higher, and the grandparent
    // above it is a Bar, not a Pane.
    EXPECT_FALSE(applies("Pane::Bar::Button", *chain[3]));
    EXPECT_TRUE(applies("Pane::Bar::Bar::Button", *chain[3]));

    auto const split = makeChain({"A", "B", "Y", "B", "C"});
    EXPECT_TRUE(applies("A::B C", *split[4])); // the nearest B fails A::, the one above passes
}

TEST_F(SelectorMatching, ClassesWithTemplateArguments)
{
    ClassWidget const window("Window<StandaloneWindow>");
    EXPECT_TRUE(applies("Window", window));
    EXPECT_TRUE(applies("Window<StandaloneWindow>", window));
    EXPECT_FALSE(applies("Win", window));
    // When a template argument is given, it must match in full.
    EXPECT_FALSE(applies("Window<Other>", window));
    // Only the widget's class is cut at "<", so a plain "Window" widget does not meet a selector
    // that names the argument.
    EXPECT_FALSE(applies("Window<StandaloneWindow>", ClassWidget("Window")));
    // The empty class of "*" applies to any class symbol.
    EXPECT_TRUE(selectorOf("*").getClassSelector().doesClassIDapply(zv::symbol(std::string("Any"))));
}

TEST_F(SelectorMatching, IdStyleAndClass)
{
    auto const chain = makeChain({"Bar", "Button"});
    chain[1]->setStyle("big");
    EXPECT_TRUE(applies("Button.big#Button", *chain[1])); // the id is the name given at insertion
    EXPECT_FALSE(applies("Button.small", *chain[1]));
    // The id is "Button", not "ok".
    EXPECT_FALSE(applies("Button#ok", *chain[1]));
    EXPECT_TRUE(applies("*.big", *chain[1]));
    // The style matches but the class does not; every field of the part must hold.
    EXPECT_FALSE(applies("Label.big", *chain[1]));
}

struct AttributeCase {
    std::string test;
    bool applies;
};

class SelectorAttributes : public SelectorMatching, public ::testing::WithParamInterface<AttributeCase> {};

// The widget has the attribute kind = "panel-large" and the style "main".
TEST_P(SelectorAttributes, Operators)
{
    auto widget = std::make_shared<ClassWidget>("Label");
    widget->setAttribute(zv::symbol(std::string("kind")), "panel-large");
    widget->setStyle("main");
    EXPECT_EQ(applies("Label" + GetParam().test, *widget), GetParam().applies) << GetParam().test;
}

// Two tests on one name must both pass; "[other!=x]" fails because the widget has no attribute
// "other"; getClass and getStyle fall back to the built-in attributes; isHorizontal fails every
// test on a Label, "!=" included.
INSTANTIATE_TEST_SUITE_P(
    Table, SelectorAttributes,
    ::testing::Values(AttributeCase{"[kind=panel-large]", true}, AttributeCase{"[kind=panel]", false},
                      AttributeCase{"[kind^=panel]", true}, AttributeCase{"[kind^=large]", false},
                      AttributeCase{"[kind$=large]", true}, AttributeCase{"[kind$=panel]", false},
                      AttributeCase{"[kind*=l-l]", true}, AttributeCase{"[kind*=small]", false},
                      // "!=" is not-equal for strings.
                      AttributeCase{"[kind!=panel]", true}, AttributeCase{"[kind!=panel-large]", false},
                      AttributeCase{"[kind^=panel][kind$=large]", true}, AttributeCase{"[kind^=panel][kind$=x]", false},
                      AttributeCase{"[other=x]", false}, AttributeCase{"[other!=x]", false},
                      AttributeCase{"[getClass=Label]", true}, AttributeCase{"[getStyle=main]", true},
                      AttributeCase{"[getId=Label]", false}, AttributeCase{"[isHorizontal=true]", false},
                      AttributeCase{"[isHorizontal=false]", false}, AttributeCase{"[isHorizontal!=true]", false}));

TEST_F(SelectorMatching, AnOwnAttributeHidesTheBuiltInOne)
{
    auto widget = std::make_shared<ClassWidget>("Label");
    // The widget's own attribute of this name is consulted before the built-in getId.
    widget->setAttribute(zv::symbol(std::string("getId")), "mine");
    EXPECT_TRUE(applies("Label[getId=mine]", *widget));
}

TEST_F(SelectorMatching, BarsStackingSidewaysAreHorizontal)
{
    // Left and right alignment give a horizontal bar; top and bottom do not.
    for (auto [alignment, horizontal] : {std::pair{kWidgetAlignmentLeft, true}, std::pair{kWidgetAlignmentRight, true},
                                         std::pair{kWidgetAlignmentTop, false}, std::pair{kWidgetAlignmentBottom, false}}) {
        auto bar = std::make_shared<Bar>();
        bar->style(alignment, nullptr);
        EXPECT_EQ(applies("Bar[isHorizontal=true]", *bar), horizontal);
        // "yes" is read like "true".
        EXPECT_EQ(applies("Bar[isHorizontal=yes]", *bar), horizontal);
        // Any text other than "true" or "yes" asks for false.
        EXPECT_EQ(applies("Bar[isHorizontal=false]", *bar), !horizontal);
        EXPECT_EQ(applies("Bar[isHorizontal!=true]", *bar), horizontal); // booleans ignore the operator
    }
}

TEST_F(SelectorMatching, AttributeTestsOfParentParts)
{
    auto const chain = makeChain({"Bar", "Button"});
    chain[0]->setAttribute(zv::symbol(std::string("side")), "left");
    // Attribute tests in a parent part are checked on the ancestor that matched it.
    EXPECT_TRUE(applies("Bar[side=left] Button", *chain[1]));
    EXPECT_FALSE(applies("Bar[side=right] Button", *chain[1]));
    // Without attributes, the Bar matches whatever its side.
    EXPECT_TRUE(selectorOf("Bar[side=right] Button").doClassIdsApply(*chain[1])); // attributes not asked
}

TEST_F(SelectorMatching, States)
{
    auto const chain = makeChain({"Bar", "Button"});
    Widget& button = *chain[1];
    EXPECT_TRUE(applies("Button:hover", button)); // not a state name: no test
    EXPECT_TRUE(applies("Button:enabled", button));
    EXPECT_FALSE(applies("Button:!enabled", button));
    // The button's own enabled setting is untouched; clearing the parent flag alone makes it not
    // enabled.
    chain[1]->setStateFlags(Widget::kFlagParentEnabled, false); // the parent is disabled
    EXPECT_TRUE(applies("Button:!enabled", button));
    chain[1]->setStateFlags(Widget::kFlagParentEnabled, true);
    button.setEnabled(false);
    EXPECT_TRUE(applies("Button:!enabled", button));
    EXPECT_FALSE(applies("Button:selected", button));
    chain[1]->setStateFlags(Widget::kFlagSelected, true);
    // Enabled is not named, so it stays any; each named off state agrees with an idle, selected
    // button.
    EXPECT_TRUE(applies("Button:selected:!over:!down:!focus:!input:!dormant", button));
    EXPECT_TRUE(selectorOf("Button:down").doesWidgetApply(button, true)); // states are not part of it
}

} // namespace
} // namespace ZV::ZWL
