#pragma once
// A FreeType-backed font that measures UTF-8 text (walked as NFC code points) and draws it into
// pictures. One render cache per backing scale factor; all measures are in pixels of the
// current scale. A font whose file could not be loaded stays valid: it measures every text as
// 0 wide, reports a line height of 10 and draws nothing. Main thread only.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "gp/geometry/Point.h"
#include "gp/geometry/Rect.h"
#include "gp/string/CharSequence.h"
#include "ui/font/FontEngine.h"

namespace ZV::GP { class Stream; }

namespace ZV::UIA {

class Picture;

class Font {
public:
  enum eStyle : uint32_t { eBold = 1, eItalic = 2, eUnderline = 4, eByResourceId = 8, eHinting = 16 };
  // Horizontal: left, right, neither centred. Vertical: bottom, top, neither centred.
  enum eAlignment : uint32_t { eLeft = 0x1000, eRight = 0x1, eBottom = 0x10, eTop = 0x100 };
  // getCharPos: the nearest boundary, the start of the character under the point, or its end.
  enum eRounding : int32_t { eNearest = 0, eDown = 1, eUp = 2 };

  struct CreateData {
    std::string name;        // the file name, the key when there is no resource id
    int32_t resourceId = 0;  // a "TTFd" resource, 0 for none
    int32_t size = 0;        // pixel size at backing scale 1
    uint32_t style = 0;      // eStyle bits
    DETAIL::FreeType* engine = nullptr;  // getSystemFontEngine().handle()
  };

  // From the "TTFd" resource of data's resource id.
  explicit Font(const CreateData& data);
  // The largest size (pixels at backing scale 1) a font is made for; no page of a window comes
  // near it. A larger one makes a font without a face, as a file that cannot be loaded does.
  static constexpr int32_t kMaxSize = DETAIL::FTRenderCache::kMaxPixelSize / 4;

  // From the whole stream, unless the engine holds the bytes of a file of that name already.
  Font(ZV::GP::Stream& stream, const CreateData& data);

  bool create(const CreateData& data);
  bool create(ZV::GP::Stream& stream, const CreateData& data);

  void setBackingScaleFactor(float scale) const;
  float getBackingScaleFactor() const { return m_scale; }

  int getStringWidth(const char* text, int length) const;
  int getStringWidthMultiline(const std::string& text) const;
  int getCharPos(const char* text, int x, eRounding rounding) const;
  int getCharHeight() const;
  int getHorizontalAlignmentOffset(const char* text, eAlignment alignment, int width) const;

  void renderTextMultiline(Picture& picture, const ZV::GP::Rect& rect, const ZV::GP::CharSequence<char>& text, uint32_t colour,
                           eAlignment alignment, int lineSpacing) const;
  void renderChar(Picture& picture, int x, int y, const DETAIL::FTCharBitmap& glyph, uint32_t colour) const;

private:
  bool allocateFont(const CreateData& data, std::optional<std::vector<uint8_t>> bytes);
  DETAIL::FontKey key() const;
  DETAIL::FTRenderCache* cache() const;
  // Sum of the advances of the code points from text up to end (or a NUL, or '\n').
  int advanceSum(const char* text, const char* end, int stopAt) const;

  DETAIL::FreeType* m_engine = nullptr;
  mutable std::map<float, std::shared_ptr<DETAIL::FTRenderCache>> m_renderCaches;
  int32_t m_resourceId = 0;
  std::string m_name;
  int32_t m_size = 0;
  mutable float m_scale = 1.0f;
  bool m_underline = false;
  bool m_hinting = false;
};

} // namespace ZV::UIA
