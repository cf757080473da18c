#pragma once
// One FreeType face at one pixel size and hinting, with the metrics the text layout needs and
// the glyphs rendered so far. Shared between the fonts of the same file, size and hinting.
#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H

namespace ZV::UIA::DETAIL {

// The FreeType library, kept alive by every face made with it.
struct FTLibrary {
  FT_Library library = nullptr;
  FTLibrary();
  ~FTLibrary();
  FTLibrary(const FTLibrary&) = delete;
  FTLibrary& operator=(const FTLibrary&) = delete;
};

using FontBytes = std::shared_ptr<const std::vector<uint8_t>>;

// A rendered glyph: 8-bit coverage, rows of pitch bytes (pitch equals width).
struct FTCharBitmap {
  int32_t advance = 0;  // 26.6 fixed point
  int32_t top = 0;      // rows above the baseline
  int32_t left = 0;     // columns right of the pen
  uint32_t width = 0;
  uint32_t rows = 0;
  int32_t pitch = 0;
  std::vector<uint8_t> coverage;

  // The advance in whole pixels, rounded half to even.
  int32_t pixelAdvance() const { return toPixels(advance); }
  static int32_t toPixels(int32_t advance);
};

class FTRenderCache {
public:
  // Pixel sizes a cache is made for: a font of the largest size a sheet may ask for
  // (Font::kMaxSize) at a backing scale of 4. Glyphs of a larger size would cost far more to
  // render and keep than a window can show.
  static constexpr int32_t kMaxPixelSize = 512;

  // A face over bytes (face 0) with its Unicode map at px pixels; null when the bytes are no
  // TrueType or OpenType font (see SfntSignature.h), FreeType refuses them, it has no Unicode
  // map, it is not a scalable font (bitmap-only faces have no design units to take metrics
  // from), or px is not within 1 to kMaxPixelSize.
  static std::shared_ptr<FTRenderCache> create(std::shared_ptr<FTLibrary> library, FontBytes bytes, int32_t px, bool hinted);
  ~FTRenderCache();
  FTRenderCache(const FTRenderCache&) = delete;
  FTRenderCache& operator=(const FTRenderCache&) = delete;

  // The glyph of c, rendered on first use. A code point the face does not map, or cannot load,
  // gives the glyph of '?'; null when that fails too.
  const FTCharBitmap* getCharBitmap(char32_t c);
  // The advance of c's glyph (26.6 fixed point), the same as getCharBitmap's glyph has, learnt
  // without rendering it: measuring text renders nothing. None when neither c nor '?' loads.
  std::optional<int32_t> getAdvance(char32_t c);

  int32_t getPixelSize() const { return m_pixelSize; }
  bool isHinted() const { return m_hinted; }
  int32_t getLineHeight() const { return m_lineHeight; }
  int32_t getAscent() const { return m_ascent; }
  int32_t getUnderlinePosition() const { return m_underlinePosition; }
  int32_t getUnderlineThickness() const { return m_underlineThickness; }

private:
  FTRenderCache() = default;
  const FTCharBitmap* load(char32_t c);
  std::optional<int32_t> loadAdvance(char32_t c);
  FT_Int32 loadFlags() const;

  std::shared_ptr<FTLibrary> m_library;
  FontBytes m_bytes;
  FT_Face m_face = nullptr;
  int32_t m_pixelSize = 0;
  bool m_hinted = false;
  int32_t m_lineHeight = 0;
  int32_t m_ascent = 0;
  int32_t m_underlinePosition = 0;
  int32_t m_underlineThickness = 0;
  std::unordered_map<char32_t, FTCharBitmap> m_glyphs;
  std::unordered_map<char32_t, std::optional<int32_t>> m_advances;
};

} // namespace ZV::UIA::DETAIL
