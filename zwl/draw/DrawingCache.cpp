/*
 * Works out a widget's drawing properties from its pane's style sheet. rebuildCache asks the
 * sheet, for each property name, for the rules that match the widget. It stores each rule's state
 * selector with its value in a per-property list. lookup later walks a list and returns the first
 * entry whose state applies to the widget at that moment, or the given default. Colours are split
 * into roles, each with a direct colour list and a palette list. getColor hands a nonzero palette
 * to the root widget's matching palette property. All lists stay empty until rebuildCache runs.
 */
#include "zwl/draw/DrawingCache.h"

#include <fmt/printf.h>

#include <map>
#include <utility>

#include "ui/font/Font.h"
#include "zwl/resource/ManagerContainer.h"
#include "zwl/style/Property.h"
#include "zwl/style/PropertyNames.h"
#include "zwl/style/Selector.h"
#include "zwl/style/StyleSheet.h"
#include "zwl/widget/Pane.h"
#include "zwl/widget/Widget.h"

namespace ZV::ZWL {

// rebuildCache reads this table by row and files each list under the row's role, so all kRoleCount
// roles need exactly one row each, in any order.
DrawingCache::tColorTag const DrawingCache::s_ColorTags[kRoleCount] = {
    {zv::symbol("background-color"), eRoleBackground},
    {zv::symbol("foreground-color"), eRoleForeground},
    {zv::symbol("selection-background-color"), eRoleSelectionBackground},
    {zv::symbol("selection-foreground-color"), eRoleSelectionForeground},
    {zv::symbol("dye-color"), eRoleDye},
    {zv::symbol("background-border-color"), eRoleBackgroundBorder},
    {zv::symbol("foreground-border-color"), eRoleForegroundBorder},
};

// Uses the same roles as the colour table. A number here selects a palette, and 0 means none.
DrawingCache::tColorTag const DrawingCache::s_ColorPaletteTags[kRoleCount] = {
    {zv::symbol("background-color-palette"), eRoleBackground},
    {zv::symbol("foreground-color-palette"), eRoleForeground},
    {zv::symbol("selection-background-color-palette"), eRoleSelectionBackground},
    {zv::symbol("selection-foreground-color-palette"), eRoleSelectionForeground},
    {zv::symbol("dye-color-palette"), eRoleDye},
    {zv::symbol("background-border-color-palette"), eRoleBackgroundBorder},
    {zv::symbol("foreground-border-color-palette"), eRoleForegroundBorder},
};

// The bits are eAlignRight, eAlignCenter and eAlignLeft of the canvas's eTextAlignment, so the
// result can be ORed with getVerticalAlignment's.
int getHorizontalAlignment(std::string const& word) {
  if (word == "right") return 0x1;
  if (word == "center") return 0;
  return 0x1000;  // "left", and any word that is none of these
}

int getVerticalAlignment(std::string const& word) {
  if (word == "bottom") return 0x10;
  if (word == "center") return 0;
  return 0x100;  // "top", and any other word: what the multiline label also takes as top
}

namespace {

// Appends the value when it is of the list's unit and type; "no" appends the type's empty
// value; anything else adds nothing.
template <class T>
struct tTestUnitCacheFunctor {
  tCacheList<T>& list;
  Property::eUnit unit;
  void operator()(StateSelector const& state, Property const& property) const {
    // "no" is checked before the unit, so it gives T{} whatever its unit, where it is the first
    // entry that applies.
    if (property.isNo()) {
      list.push_back({state, T{}});
    } else if (property.getUnit() == unit) {
      // A value that get cannot read adds nothing, even when its unit matches.
      if (T const* value = property.get<T>()) list.push_back({state, *value});
    }
  }
};

struct tGetAlignmentFunctor {
  tCacheList<int32_t>& list;
  int (*toBits)(std::string const&);
  void operator()(StateSelector const& state, Property const& property) const {
    // Only string values are used; any other unit adds nothing for that rule.
    if (property.getUnit() != Property::eString) return;
    if (std::string const* word = property.get<std::string>()) list.push_back({state, toBits(*word)});
  }
};

struct tGetBoolFunctor {
  tCacheList<bool>& list;
  void operator()(StateSelector const& state, Property const& property) const {
    if (bool const* value = property.getBoolValue()) list.push_back({state, *value});
  }
};

// Deduces T from the list, so the unit is paired with its list at the call. rebuildRules needs
// each functor to expose a member named list.
template <class T>
tTestUnitCacheFunctor<T> fillWith(tCacheList<T>& list, Property::eUnit unit) {
  return {list, unit};
}

// "palette<p>-color<i>", formatted and interned once per pair.
zv::symbol const& paletteColorName(int32_t palette, uint64_t index) {
  // Shared by every DrawingCache and never pruned. std::map nodes do not move, so the returned
  // reference stays valid. Palette 2 with index 5 gives "palette2-color5".
  static std::map<std::pair<int32_t, uint64_t>, zv::symbol> names;
  auto [it, inserted] = names.try_emplace({palette, index});
  if (inserted) it->second = zv::symbol(fmt::sprintf("palette%d-color%d", palette, index));
  return it->second;
}

} // namespace

DrawingCache::DrawingCache(Widget const& widget, ManagerContainer& container)
    : m_widget(widget), m_defaultFont(container.getFont(ManagerContainer::getDefaultFontData())) {}

DrawingCache::~DrawingCache() = default;
DrawingCache::DrawingCache(DrawingCache&&) noexcept = default;

template <class Functor>
void DrawingCache::rebuildRules(zv::symbol const& property, Functor functor) {
  StyleSheet::tRuleRefs rules;
  // With no pane or no sheet the rule list stays empty, the target list is cleared below, and
  // every lookup returns its default.
  if (Pane* pane = m_widget.getPane())
    if (StyleSheet* sheet = pane->getStyleSheet()) rules = sheet->collectPropertyRules(m_widget, property);
  // Clearing first means entries from an earlier build never survive. The reserve assumes one
  // entry per rule, though rules that are filtered out add none.
  functor.list.clear();
  functor.list.reserve(rules.size());
  // The sheet's rule order is kept, and lookup gives it priority because the first applicable
  // entry wins.
  for (StyleSheet::tRule const* rule : rules) functor(rule->first.getStateSelector(), rule->second);
}

void DrawingCache::rebuildCache() {
  for (int row = 0; row < kRoleCount; ++row) {
    rebuildRules(s_ColorTags[row].name, fillWith(m_colors[s_ColorTags[row].role], Property::eColor));
    rebuildRules(s_ColorPaletteTags[row].name, fillWith(m_palettes[s_ColorPaletteTags[row].role], Property::eNumber));
  }
  rebuildRules(properties::font, fillWith(m_fonts, Property::eFont));
  rebuildRules(properties::horizontalAlignment, tGetAlignmentFunctor{m_horizontalAlignments, &getHorizontalAlignment});
  rebuildRules(properties::verticalAlignment, tGetAlignmentFunctor{m_verticalAlignments, &getVerticalAlignment});
  rebuildRules(properties::picture, fillWith(m_pictures, Property::ePicture));
  rebuildRules(properties::animationIndex, fillWith(m_animationIndexes, Property::eNumber));
  rebuildRules(properties::dyeMaskPicture, fillWith(m_dyeMaskPictures, Property::ePicture));
  rebuildRules(properties::dyeMaskAnimationIndex, fillWith(m_dyeMaskAnimationIndexes, Property::eNumber));
  rebuildRules(properties::pictureDisplacement, fillWith(m_pictureDisplacements, Property::ePoint));
  rebuildRules(properties::textDisplacement, fillWith(m_textDisplacements, Property::ePoint));
  rebuildRules(properties::pictureIncludeMargin, tGetBoolFunctor{m_pictureIncludesMargins});
}

template <class T>
T const& DrawingCache::lookup(tCacheList<T> const& list, T const& def) const {
  // doesApply is tested at lookup time, so a change in the widget's state needs no rebuild.
  for (tCacheEntry<T> const& entry : list)
    if (entry.state.doesApply(m_widget)) return entry.value;
  // When nothing applies, the result refers to def, so a caller passing a temporary must copy it
  // at once, as getColor does.
  return def;
}

// These explicit instantiations let other files call lookup with these types without seeing the
// template body.
template uint32_t const& DrawingCache::lookup(tCacheList<uint32_t> const&, uint32_t const&) const;
template int32_t const& DrawingCache::lookup(tCacheList<int32_t> const&, int32_t const&) const;
template bool const& DrawingCache::lookup(tCacheList<bool> const&, bool const&) const;
template UIA::Font const* const& DrawingCache::lookup(tCacheList<UIA::Font const*> const&, UIA::Font const* const&) const;
template LazyPicture const& DrawingCache::lookup(tCacheList<LazyPicture> const&, LazyPicture const&) const;
template ZV::GP::Point const& DrawingCache::lookup(tCacheList<ZV::GP::Point> const&, ZV::GP::Point const&) const;

uint32_t DrawingCache::getColor(eRole role, bool border, uint64_t paletteIndex) const {
  // With border set, background maps to background-border and every other role to
  // foreground-border.
  const eRole effective = !border ? role : role == eRoleBackground ? eRoleBackgroundBorder : eRoleForegroundBorder;
  const uint32_t colour = lookup(m_colors[effective], 0u);
  const int32_t palette = lookup(m_palettes[effective], 0);
  if (palette == 0) return colour;
  Pane* pane = m_widget.getPane();
  Widget const* root = pane ? pane->getRoot().get() : nullptr;
  if (!root) return colour;
  // The root's "palette<p>-color<i>" property replaces the colour, which is returned when that
  // property is missing. Palette 3 with index 1 reads "palette3-color1".
  return root->getStyleProperty<unsigned>(paletteColorName(palette, paletteIndex), colour);
}

} // namespace ZV::ZWL
