/*
 * Tests the drawing cache through the drawing fixture. Each test sets a style sheet, adds panels,
 * lays them out with align and then reads the same cache that painting reads. The tests check that
 * the choice follows the widget's state, that a "no" value wins over weaker rules, and how border,
 * palette, boolean, font and wrongly typed values are treated. They also cover a widget without a
 * pane, the alignment words and the two colour tag tables.
 */
#include "zwl/draw/DrawingCache.h"

#include <gtest/gtest.h>

#include <string>

#include "zwl/draw/testsupport/DrawingFixture.h"
#include "zwl/style/Selector.h"

namespace ZV::ZWL {
namespace {

class DrawingCacheTest : public DrawingTest::Fixture {
protected:
  // Hands out the cache that the style sheet manager keeps for the widget, so the tests read what
  // painting reads rather than a copy.
  DrawingCache& cacheOf(Widget const& widget) { return StyleSheetManager::get()->getDrawingCache(widget); }
};

// Both rules stay in the list with the stronger selected rule first. Flipping the selected flag
// alone must change what getColor returns, with no rebuildCache call in between.
TEST_F(DrawingCacheTest, TheColourFollowsTheWidgetsStateWithoutARebuild) {
  useSheet("Label { background-color: #ff0000ff; } Label:selected { background-color: #ffff0000; }");
  auto label = addPanel("label", {0, 0, 20, 10});
  align({40, 20});
  DrawingCache& cache = cacheOf(*label);
  // One entry per rule that sets background-color: the plain rule and the selected one.
  ASSERT_EQ(cache.colors(eRoleBackground).size(), 2u);
  EXPECT_EQ(cache.getColor(eRoleBackground, false, 0), 0xFF0000FFu);
  label->setStateFlags(Widget::kFlagSelected, true);
  EXPECT_EQ(cache.getColor(eRoleBackground, false, 0), 0xFFFF0000u) << "the state rule is stronger and comes first";
}

// The "no" of the class rule is kept as an entry and is chosen first, so getColor gives 0. A
// widget without the class still gets the weaker rule's green.
TEST_F(DrawingCacheTest, NoInTheStrongestRuleMeansNoColourWhateverWeakerRulesSay) {
  useSheet("Label { background-color: #ff00ff00; } Label.plain { background-color: no; }");
  auto plain = addPanel("plain", {0, 0, 20, 10}, "plain");
  auto other = addPanel("other", {0, 10, 20, 20});
  align({40, 20});
  EXPECT_EQ(cacheOf(*plain).getColor(eRoleBackground, false, 0), 0u);
  EXPECT_EQ(cacheOf(*other).getColor(eRoleBackground, false, 0), 0xFF00FF00u);
}

// With border set, the background role reads background-border-color. Foreground and dye both read
// foreground-border-color. Without border, each role reads its own property.
TEST_F(DrawingCacheTest, BorderColoursComeFromTheBorderRoles) {
  useSheet("Label { background-border-color: #ff111111; foreground-border-color: #ff222222; "
           "selection-background-color: #ff333333; dye-color: #ff444444; }");
  auto label = addPanel("label", {0, 0, 20, 10});
  align({40, 20});
  DrawingCache& cache = cacheOf(*label);
  EXPECT_EQ(cache.getColor(eRoleBackground, true, 0), 0xFF111111u);
  EXPECT_EQ(cache.getColor(eRoleForeground, true, 0), 0xFF222222u);
  EXPECT_EQ(cache.getColor(eRoleDye, true, 0), 0xFF222222u);
  EXPECT_EQ(cache.getColor(eRoleSelectionBackground, false, 0), 0xFF333333u);
  EXPECT_EQ(cache.getColor(eRoleDye, false, 0), 0xFF444444u);
  EXPECT_EQ(cache.getColor(eRoleForeground, false, 0), 0u) << "no rule, no colour";
}

// Palette 2 with index 0 gives the root's palette2-color0, and index 1 gives palette2-color1.
// Palette 3 has no colours on the root, so the plain background-color of the Label rule is used.
TEST_F(DrawingCacheTest, APaletteNumberTakesTheRootWidgetsPaletteColourWhenItHasOne) {
  useSheet("*#root { palette2-color0: #ff123456; palette2-color1: #ff654321; } "
           "Label { background-color: #ff00ff00; background-color-palette: 2; } "
           "Label.unknown { background-color-palette: 3; }");
  auto known = addPanel("known", {0, 0, 20, 10});
  auto unknown = addPanel("unknown", {0, 10, 20, 20}, "unknown");
  align({40, 20});
  EXPECT_EQ(cacheOf(*known).getColor(eRoleBackground, false, 0), 0xFF123456u);
  EXPECT_EQ(cacheOf(*known).getColor(eRoleBackground, false, 1), 0xFF654321u);
  EXPECT_EQ(cacheOf(*unknown).getColor(eRoleBackground, false, 0), 0xFF00FF00u);
}

// "1" and "0" count as booleans. "maybe" adds no entry, so the weaker "yes" rule still decides and
// the result is true, as it is for a panel without a class.
TEST_F(DrawingCacheTest, OnlyBooleanReadingsOfPictureIncludesMarginCount) {
  useSheet("Label { picture-includes-margin: yes; } Label.one { picture-includes-margin: 1; } "
           "Label.zero { picture-includes-margin: 0; } Label.maybe { picture-includes-margin: maybe; }");
  struct Case {
    char const* style;
    bool expected;
  } const cases[] = {{"one", true}, {"zero", false}, {"maybe", true}, {nullptr, true}};
  int row = 0;
  for (Case const& c : cases) {
    // Each case gets its own panel with a one-row rectangle and its own layout pass before its
    // cache is read.
    auto label = addPanel("l" + std::to_string(row), {0, row, 10, row + 1}, c.style);
    ++row;
    align({40, 20});
    DrawingCache& cache = cacheOf(*label);
    EXPECT_EQ(cache.lookup(cache.pictureIncludesMargins(), false), c.expected) << (c.style ? c.style : "plain");
  }
}

// Only values of the expected kind become entries. 3 is an index but 2.5 is not, and a bare number
// is not a colour. rgb(1, 2, 3) gives the opaque 0xFF010203, "right" gives 0x1, and a number for
// the vertical alignment adds nothing.
TEST_F(DrawingCacheTest, ValuesOfAnotherUnitOrTypeAddNothing) {
  useSheet("Label { animation-index: 3; dye-mask-animation-index: 2.5; background-color: 5; "
           "foreground-color: rgb(1, 2, 3); horizontal-alignment: right; vertical-alignment: 7; }");
  auto label = addPanel("label", {0, 0, 20, 10});
  align({40, 20});
  DrawingCache& cache = cacheOf(*label);
  EXPECT_EQ(cache.lookup(cache.animationIndexes(), -1), 3);
  EXPECT_TRUE(cache.dyeMaskAnimationIndexes().empty()) << "a fraction is no index";
  EXPECT_TRUE(cache.colors(eRoleBackground).empty()) << "a number is no colour";
  EXPECT_EQ(cache.getColor(eRoleForeground, false, 0), 0xFF010203u);
  EXPECT_EQ(cache.lookup(cache.horizontalAlignments(), -1), 0x1);
  EXPECT_TRUE(cache.verticalAlignments().empty());
}

// The "no" of the class rule adds a null entry. That entry beats the default passed to lookup, so
// the result is null even though a real font is the fallback.
TEST_F(DrawingCacheTest, AFontComesFromARulesFontDeclarationsAndNoGivesNone) {
  useSheet("Label { font-name: url('test.ttf'); font-size: 20; } Label.none { font: no; }");
  auto label = addPanel("label", {0, 0, 20, 10});
  auto none = addPanel("none", {0, 10, 20, 20}, "none");
  align({40, 20});
  DrawingCache& cache = cacheOf(*label);
  UIA::Font const* font = cache.lookup(cache.fonts(), static_cast<UIA::Font const*>(nullptr));
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(font->getStringWidth("a", 1), 10);
  DrawingCache& noneCache = cacheOf(*none);
  ASSERT_FALSE(noneCache.fonts().empty());
  EXPECT_EQ(noneCache.lookup(noneCache.fonts(), font), nullptr);
  EXPECT_NE(cache.getDefaultFont(), nullptr);
}

// The panel is built by hand and never added to a pane, so rebuildCache finds no style sheet. All
// lists stay empty and getColor falls back to 0.
TEST_F(DrawingCacheTest, AWidgetWithoutAPaneHasNoRules) {
  useSheet("Label { background-color: #ff0000ff; }");
  DrawingTest::Panel detached;
  DrawingCache cache(detached, *ManagerContainer::get());
  cache.rebuildCache();
  EXPECT_TRUE(cache.colors(eRoleBackground).empty());
  EXPECT_EQ(cache.getColor(eRoleBackground, false, 0), 0u);
}

// The match is exact and case-sensitive: "centre", "Center" and "" fall back to left and top. A
// word for the other axis also falls back, so "top" reads as left horizontally and "left" as top
// vertically.
TEST(DrawingCacheWords, AlignmentWords) {
  struct Case {
    char const* word;
    int horizontal;
    int vertical;
  } const cases[] = {
      {"left", 0x1000, 0x100}, {"right", 0x1, 0x100},  {"top", 0x1000, 0x100}, {"bottom", 0x1000, 0x10},
      {"center", 0, 0},        {"centre", 0x1000, 0x100}, {"Center", 0x1000, 0x100}, {"", 0x1000, 0x100},
  };
  for (Case const& c : cases) {
    EXPECT_EQ(getHorizontalAlignment(c.word), c.horizontal) << c.word;
    EXPECT_EQ(getVerticalAlignment(c.word), c.vertical) << c.word;
  }
}

// Each row sets the bit of its role, so 0x7F (seven bits) shows that roles 0 to 6 each appear.
// Each palette row must be its colour row's name plus "-palette" with the same role. Row 1 is the
// foreground.
TEST(DrawingCacheWords, TheColourTablesNameEveryRoleOnce) {
  int roles = 0;
  for (int row = 0; row < kRoleCount; ++row) {
    roles |= 1 << DrawingCache::s_ColorTags[row].role;
    EXPECT_EQ(DrawingCache::s_ColorPaletteTags[row].name.string(), DrawingCache::s_ColorTags[row].name.string() + "-palette");
    EXPECT_EQ(DrawingCache::s_ColorPaletteTags[row].role, DrawingCache::s_ColorTags[row].role);
  }
  EXPECT_EQ(roles, 0x7F);
  EXPECT_EQ(DrawingCache::s_ColorTags[1].name.string(), "foreground-color");
  EXPECT_EQ(DrawingCache::s_ColorTags[1].role, eRoleForeground);
}

} // namespace
} // namespace ZV::ZWL
