/*
 * Defines each interned name and value word declared in the header, building a symbol from its
 * text during static initialization. Symbols built from equal text compare equal, so two constants
 * with the same text are interchangeable. A sheet's name matches a constant only when it is
 * spelled exactly as here, with its hyphens, underscores and capitals.
 */
#include "zwl/style/PropertyNames.h"

namespace ZV::ZWL {

// Built from an empty string, so it equals a default-constructed symbol; selector parts left empty
// hold it and match every widget.
zv::symbol const emptyStdString{std::string()};

namespace properties {

zv::symbol const font{std::string("font")};
zv::symbol const horizontalAlignment{std::string("horizontal-alignment")};
zv::symbol const verticalAlignment{std::string("vertical-alignment")};
zv::symbol const picture{std::string("picture")};
zv::symbol const animationIndex{std::string("animation-index")};
zv::symbol const dyeMaskPicture{std::string("dye-mask-picture")};
zv::symbol const dyeMaskAnimationIndex{std::string("dye-mask-animation-index")};
zv::symbol const pictureDisplacement{std::string("picture-displacement")};
zv::symbol const textDisplacement{std::string("text-displacement")};
// This and the next constant intern the same text, so they are one symbol and either may be used
// in a lookup.
zv::symbol const pictureIncludeMargin{std::string("picture-includes-margin")};
zv::symbol const pictureIncludesMargin{std::string("picture-includes-margin")};
// Spelled with an underscore where its neighbours use hyphens; a sheet must write it the same way.
zv::symbol const drawForeground{std::string("draw_foreground")};
zv::symbol const width{std::string("width")};
zv::symbol const height{std::string("height")};
zv::symbol const minWidth{std::string("min-width")};
zv::symbol const minHeight{std::string("min-height")};
zv::symbol const maxWidth{std::string("max-width")};
zv::symbol const maxHeight{std::string("max-height")};
zv::symbol const x{std::string("x")};
zv::symbol const y{std::string("y")};
zv::symbol const zIndex{std::string("z-index")};
zv::symbol const spacing{std::string("spacing")};
zv::symbol const lineSpacing{std::string("line-spacing")};

// The texts below mix hyphens, underscores and camel case; each is interned exactly as written.
zv::symbol const menuOffsetX{std::string("menu-offset-x")};
zv::symbol const menuOffsetY{std::string("menu-offset-y")};
zv::symbol const isSubMenu{std::string("isSubMenu")};
zv::symbol const isSeparator{std::string("isSeparator")};
zv::symbol const submenuDelay{std::string("submenu-delay")};
zv::symbol const animationsForRange{std::string("animations_for_range")};
zv::symbol const betweenRows{std::string("between_rows")};
zv::symbol const cancelable{std::string("cancelable")};
zv::symbol const checkstate{std::string("checkstate")};
zv::symbol const color{std::string("color")};
zv::symbol const cursorWidth{std::string("cursor-width")};
zv::symbol const enabled{std::string("enabled")};
zv::symbol const hasFocus{std::string("HasFocus")};
zv::symbol const hasMinimumSize{std::string("HasMinimumSize")};
zv::symbol const hasTitle{std::string("has_title")};
zv::symbol const hasValue{std::string("has_value")};
zv::symbol const isActive{std::string("isActive")};
zv::symbol const isChecked{std::string("isChecked")};
zv::symbol const isHorizontal{std::string("isHorizontal")};
zv::symbol const isInput{std::string("isInput")};
zv::symbol const moveBorder{std::string("move-border")};
zv::symbol const moveBorderBottom{std::string("move-border-bottom")};
zv::symbol const moveBorderLeft{std::string("move-border-left")};
zv::symbol const moveBorderRight{std::string("move-border-right")};
zv::symbol const moveBorderTop{std::string("move-border-top")};
zv::symbol const row{std::string("row")};
zv::symbol const state{std::string("state")};
zv::symbol const layout{std::string("layout")};
zv::symbol const direction{std::string("direction")};
zv::symbol const verticalContentAlignment{std::string("vertical-content-alignment")};
zv::symbol const horizontalContentAlignment{std::string("horizontal-content-alignment")};

namespace values {
// The trailing underscore only avoids the keyword auto; the interned text has none.
zv::symbol const auto_{std::string("auto")};
zv::symbol const bottom{std::string("bottom")};
zv::symbol const center{std::string("center")};
zv::symbol const column{std::string("column")};
zv::symbol const left{std::string("left")};
// The same word that Property::isNo compares against as plain text.
zv::symbol const no{std::string("no")};
zv::symbol const right{std::string("right")};
// Same text as properties::row above, so both are one symbol, used here as a value word.
zv::symbol const row{std::string("row")};
zv::symbol const top{std::string("top")};
} // namespace values

} // namespace properties
} // namespace ZV::ZWL
