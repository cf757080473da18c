/*
 * Feeds the base cropper the font's measures: the width of a string, and the character index at a
 * pixel rounded down.
 */
#include "ui/resource/StringCropper.h"

#include "ui/font/Font.h"

namespace ZV::UIA {

std::string StringCropper::cropString(const ZV::GP::CharSequence<char>& text, const Font& font, int width) const {
  return cropString(
      text, width, [&font](const char* s) { return font.getStringWidth(s, -1); },
      [&font](const char* s, int x) { return font.getCharPos(s, x, Font::eDown); });
}

} // namespace ZV::UIA
