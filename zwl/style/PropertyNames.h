#pragma once
// The property names of the widget library, interned once before main runs; the library compares
// them by identity. Names read only while a sheet is taken over are compared by text there.

#include "commons/symbol/Symbol.h"

namespace ZV::ZWL {

// The empty symbol: "any" in selectors.
extern zv::symbol const emptyStdString;

namespace properties {

extern zv::symbol const font; // "font"
extern zv::symbol const horizontalAlignment; // "horizontal-alignment"
extern zv::symbol const verticalAlignment; // "vertical-alignment"
extern zv::symbol const picture; // "picture"
extern zv::symbol const animationIndex; // "animation-index"
extern zv::symbol const dyeMaskPicture; // "dye-mask-picture"
extern zv::symbol const dyeMaskAnimationIndex; // "dye-mask-animation-index"
extern zv::symbol const pictureDisplacement; // "picture-displacement"
extern zv::symbol const textDisplacement; // "text-displacement"
extern zv::symbol const pictureIncludeMargin; // "picture-includes-margin"
extern zv::symbol const pictureIncludesMargin; // "picture-includes-margin"
extern zv::symbol const drawForeground; // "draw_foreground"
extern zv::symbol const width; // "width"
extern zv::symbol const height; // "height"
extern zv::symbol const minWidth; // "min-width"
extern zv::symbol const minHeight; // "min-height"
extern zv::symbol const maxWidth; // "max-width"
extern zv::symbol const maxHeight; // "max-height"
extern zv::symbol const x; // "x"
extern zv::symbol const y; // "y"
extern zv::symbol const zIndex; // "z-index"
extern zv::symbol const spacing; // "spacing"
extern zv::symbol const lineSpacing; // "line-spacing"

// Interned for sheets that declare them; nothing in the library reads them.
extern zv::symbol const menuOffsetX; // "menu-offset-x"
extern zv::symbol const menuOffsetY; // "menu-offset-y"
extern zv::symbol const isSubMenu; // "isSubMenu"
extern zv::symbol const isSeparator; // "isSeparator"
extern zv::symbol const submenuDelay; // "submenu-delay"
extern zv::symbol const animationsForRange; // "animations_for_range"
extern zv::symbol const betweenRows; // "between_rows"
extern zv::symbol const cancelable; // "cancelable"
extern zv::symbol const checkstate; // "checkstate"
extern zv::symbol const color; // "color"
extern zv::symbol const cursorWidth; // "cursor-width"
extern zv::symbol const enabled; // "enabled"
extern zv::symbol const hasFocus; // "HasFocus"
extern zv::symbol const hasMinimumSize; // "HasMinimumSize"
extern zv::symbol const hasTitle; // "has_title"
extern zv::symbol const hasValue; // "has_value"
extern zv::symbol const isActive; // "isActive"
extern zv::symbol const isChecked; // "isChecked"
extern zv::symbol const isHorizontal; // "isHorizontal"
extern zv::symbol const isInput; // "isInput"
extern zv::symbol const moveBorder; // "move-border"
extern zv::symbol const moveBorderBottom; // "move-border-bottom"
extern zv::symbol const moveBorderLeft; // "move-border-left"
extern zv::symbol const moveBorderRight; // "move-border-right"
extern zv::symbol const moveBorderTop; // "move-border-top"
extern zv::symbol const row; // "row"
extern zv::symbol const state; // "state"
extern zv::symbol const layout; // "layout"
extern zv::symbol const direction; // "direction"
extern zv::symbol const verticalContentAlignment; // "vertical-content-alignment"
extern zv::symbol const horizontalContentAlignment; // "horizontal-content-alignment"

// Value words, each the text of its name ("auto" for auto_).
namespace values {
extern zv::symbol const auto_;
extern zv::symbol const bottom;
extern zv::symbol const center;
extern zv::symbol const column;
extern zv::symbol const left;
extern zv::symbol const no;
extern zv::symbol const right;
extern zv::symbol const row;
extern zv::symbol const top;
} // namespace values

} // namespace properties
} // namespace ZV::ZWL
