#pragma once
// The platform library's text cropper bound to a font, so that widths are the font's pixels at
// its current backing scale.
#include <string>

#include "gp/cropper/StringCropper.h"

namespace ZV::UIA {

class Font;

class StringCropper : public ZV::GP::StringCropper {
public:
  StringCropper() = default;
  StringCropper(ZV::GP::StringCropper::eCropMode mode, const ZV::GP::CharSequence<char>& insertText)
      : ZV::GP::StringCropper(mode, insertText) {}

  using ZV::GP::StringCropper::cropString;
  // text fitted into width pixels of font: widths by getStringWidth of the whole text, the
  // character under a pixel by getCharPos rounding down.
  std::string cropString(const ZV::GP::CharSequence<char>& text, const Font& font, int width) const;
};

} // namespace ZV::UIA
