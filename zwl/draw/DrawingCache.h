#pragma once
// What painting needs of a widget's style, taken from the style sheet once so that painting
// never searches it: for each drawing property, the candidate values with the widget states
// under which each applies, strongest rule first. Choosing by the widget's current state
// happens on every paint, so state changes (hover, pressed, focus ...) need no rebuild.
// Main thread only.
#include <cstdint>
#include <string>
#include <vector>

#include "commons/symbol/Symbol.h"
#include "gp/geometry/Point.h"
#include "zwl/resource/LazyPicture.h"

namespace ZV::UIA { class Font; }

namespace ZV::ZWL {

class ManagerContainer;
class Property;
class StateSelector;
class Widget;

// Colour roles.
enum eRole : int32_t {
  eRoleBackground = 0,
  eRoleSelectionBackground = 1,
  eRoleForeground = 2,
  eRoleSelectionForeground = 3,
  eRoleDye = 4,
  eRoleBackgroundBorder = 5,
  eRoleForegroundBorder = 6,
};
inline constexpr int kRoleCount = 7;

// Alignment bits of a style word: "left" 0x1000, "right" 0x1, "center" 0, any other word left.
int getHorizontalAlignment(std::string const& word);
// "top" 0x100, "bottom" 0x10, "center" 0, any other word top.
int getVerticalAlignment(std::string const& word);

// One candidate value and the state part of the rule that gave it. (The state selector type
// is a parameter only so that this header needs no selector header; sources that read the
// lists include it.)
template <class T, class TStateSelector = StateSelector>
struct tCacheEntry {
  TStateSelector state;
  T value;
};

template <class T>
using tCacheList = std::vector<tCacheEntry<T>>;

class DrawingCache {
public:
  struct tColorTag {
    zv::symbol name;
    eRole role;
  };
  // Stored background, foreground, selection background, selection foreground, dye,
  // background border, foreground border; the role decides the list.
  static tColorTag const s_ColorTags[kRoleCount];
  static tColorTag const s_ColorPaletteTags[kRoleCount];

  DrawingCache(Widget const& widget, ManagerContainer& container);
  ~DrawingCache();
  DrawingCache(DrawingCache&&) noexcept;
  DrawingCache(DrawingCache const&) = delete;
  DrawingCache& operator=(DrawingCache const&) = delete;

  // Refills every list from the style sheet in force for the widget (none without a pane).
  void rebuildCache();

  // The colour of the role (its border role when border is set: 5 for the background, 6 for
  // any other), or, when the role's palette is not 0, the root widget's "palette<p>-color<i>".
  uint32_t getColor(eRole role, bool border, uint64_t paletteIndex) const;

  // The value of the first entry whose state selector applies to the widget now, else def.
  template <class T>
  T const& lookup(tCacheList<T> const& list, T const& def) const;

  // The lists, each in precedence order.
  tCacheList<uint32_t> const& colors(eRole role) const { return m_colors[role]; }
  tCacheList<int32_t> const& palettes(eRole role) const { return m_palettes[role]; }
  tCacheList<UIA::Font const*> const& fonts() const { return m_fonts; }
  tCacheList<int32_t> const& horizontalAlignments() const { return m_horizontalAlignments; }
  tCacheList<int32_t> const& verticalAlignments() const { return m_verticalAlignments; }
  tCacheList<LazyPicture> const& pictures() const { return m_pictures; }
  tCacheList<LazyPicture> const& dyeMaskPictures() const { return m_dyeMaskPictures; }
  tCacheList<int32_t> const& animationIndexes() const { return m_animationIndexes; }
  tCacheList<int32_t> const& dyeMaskAnimationIndexes() const { return m_dyeMaskAnimationIndexes; }
  tCacheList<ZV::GP::Point> const& pictureDisplacements() const { return m_pictureDisplacements; }
  tCacheList<ZV::GP::Point> const& textDisplacements() const { return m_textDisplacements; }
  tCacheList<bool> const& pictureIncludesMargins() const { return m_pictureIncludesMargins; }

  // The font the container gives for its default description when the cache was made.
  UIA::Font const* getDefaultFont() const { return m_defaultFont; }
  Widget const& getWidget() const { return m_widget; }

  // Fills one list from the rules of the property, strongest first; the functor appends at
  // most one entry per rule.
  template <class Functor>
  void rebuildRules(zv::symbol const& property, Functor functor);

private:
  Widget const& m_widget;
  tCacheList<uint32_t> m_colors[kRoleCount];
  tCacheList<int32_t> m_palettes[kRoleCount];
  tCacheList<UIA::Font const*> m_fonts;
  UIA::Font const* m_defaultFont = nullptr;
  tCacheList<int32_t> m_horizontalAlignments;
  tCacheList<int32_t> m_verticalAlignments;
  tCacheList<LazyPicture> m_pictures;
  tCacheList<LazyPicture> m_dyeMaskPictures;
  tCacheList<int32_t> m_animationIndexes;
  tCacheList<int32_t> m_dyeMaskAnimationIndexes;
  tCacheList<ZV::GP::Point> m_pictureDisplacements;
  tCacheList<ZV::GP::Point> m_textDisplacements;
  tCacheList<bool> m_pictureIncludesMargins;
};

} // namespace ZV::ZWL
