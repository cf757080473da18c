/*
 * Opens font bytes as a FreeType face at one pixel size and caches, per code point, both rendered
 * 8-bit glyphs and bare advances. create validates and opens the face and derives line metrics
 * from its design units. getCharBitmap and getAdvance look in their maps first, load on a miss and
 * fall back to '?'. The cache holds shared pointers to the library and the bytes, so both outlive
 * the face that reads them.
 */
#include "ui/font/FTRenderCache.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include FT_BITMAP_H
#include FT_MODULE_H

#include "ui/font/SfntSignature.h"

namespace ZV::UIA::DETAIL {

namespace {

// Face 0 of the bytes, opened only by the FreeType driver of their sfnt signature (a collection
// holds TrueType or CFF faces); no other driver ever sees them. Null for bytes of no signature.
FT_Face openSfntFace(FT_Library library, const std::vector<uint8_t>& bytes) {
  const char* drivers[2] = {};
  switch (sfntKind(bytes.data(), bytes.size())) {
  case eSfntKind::eNone: return nullptr;
  case eSfntKind::eTrueType: drivers[0] = "truetype"; break;
  case eSfntKind::eOpenType: drivers[0] = "cff"; break;
  // Face 0 of a collection may be either kind, so TrueType is tried before CFF.
  case eSfntKind::eCollection:
    drivers[0] = "truetype";
    drivers[1] = "cff";
    break;
  }
  for (const char* name : drivers) {
    FT_Module driver = name ? FT_Get_Module(library, name) : nullptr;
    if (!driver) continue;
    FT_Open_Args args{};
    // FT_OPEN_DRIVER limits opening to this one driver; FreeType reads the memory in place, so the
    // bytes must stay alive as long as the face.
    args.flags = FT_OPEN_MEMORY | FT_OPEN_DRIVER;
    args.memory_base = bytes.data();
    args.memory_size = FT_Long(bytes.size());
    args.driver = driver;
    FT_Face face = nullptr;
    if (FT_Open_Face(library, &args, 0, &face) == 0) return face;
  }
  return nullptr;
}

} // namespace

FTLibrary::FTLibrary() {
  // Initialisation failure is thrown as bad_alloc, so no FTLibrary exists without a library
  // handle.
  if (FT_Init_FreeType(&library) != 0) throw std::bad_alloc();
}

FTLibrary::~FTLibrary() { FT_Done_FreeType(library); }

// 26.6 values count 64ths of a pixel, and rint in the default rounding mode rounds halves to even:
// 96 is 1.5 and gives 2, while 160 is 2.5 and gives 2.
int32_t FTCharBitmap::toPixels(int32_t advance) { return int32_t(std::rint(advance / 64.0)); }

std::shared_ptr<FTRenderCache> FTRenderCache::create(std::shared_ptr<FTLibrary> library, FontBytes bytes, int32_t px, bool hinted) {
  if (!library || !bytes || bytes->empty() || px <= 0 || px > kMaxPixelSize) return nullptr;
  std::shared_ptr<FTRenderCache> cache(new FTRenderCache);
  cache->m_library = std::move(library);
  cache->m_bytes = std::move(bytes);
  cache->m_face = openSfntFace(cache->m_library->library, *cache->m_bytes);
  // Every null return from here on drops the half-built cache, whose destructor closes a face
  // already opened.
  if (!cache->m_face) return nullptr;
  FT_Face face = cache->m_face;
  if (!FT_IS_SCALABLE(face) || face->units_per_EM == 0) return nullptr;
  if (FT_Select_Charmap(face, FT_ENCODING_UNICODE) != 0) return nullptr;
  if (FT_Set_Pixel_Sizes(face, 0, FT_UInt(px)) != 0) return nullptr;
  cache->m_pixelSize = px;
  cache->m_hinted = hinted;
  // Metrics scale the face's bounding box from design units to pixels: at 16 px and 2048 units,
  // yMax 1900 and yMin -500 give a line height of round(18.75) = 19 and an ascent of round(14.84)
  // = 15.
  const double scale = double(px) / double(face->units_per_EM);
  cache->m_lineHeight = int32_t(std::lround((double(face->bbox.yMax) - face->bbox.yMin) * scale));
  cache->m_ascent = int32_t(std::lround(face->bbox.yMax * scale));
  cache->m_underlinePosition = int32_t(std::lround(face->underline_position * scale));
  cache->m_underlineThickness = int32_t(std::ceil(face->underline_thickness * scale));
  // If the underline position, measured down from the line's top, reaches the line height, the
  // line grows by a pixel: ascent 15 and position -4 give 19 >= 19, so the height becomes 20.
  if (cache->m_ascent - cache->m_underlinePosition >= cache->m_lineHeight) ++cache->m_lineHeight;
  return cache;
}

FTRenderCache::~FTRenderCache() {
  // Closed in the body, before the members release the bytes and the library that the face depends
  // on.
  if (m_face) FT_Done_Face(m_face);
}

const FTCharBitmap* FTRenderCache::getCharBitmap(char32_t c) {
  if (auto it = m_glyphs.find(c); it != m_glyphs.end()) return &it->second;
  // Failures are not stored, so an unmapped code point is looked up again on each call before the
  // '?' fallback.
  if (const FTCharBitmap* glyph = load(c)) return glyph;
  if (auto it = m_glyphs.find(U'?'); it != m_glyphs.end()) return &it->second;
  return load(U'?');
}

std::optional<int32_t> FTRenderCache::getAdvance(char32_t c) {
  if (auto it = m_glyphs.find(c); it != m_glyphs.end()) return it->second.advance;
  // Advances are cached apart from glyphs, an absent one included, so measuring never renders; an
  // already rendered glyph supplies its advance directly.
  auto [it, added] = m_advances.try_emplace(c);
  if (added) {
    it->second = loadAdvance(c);
    // A missing advance takes the one of '?'; '?' itself stops with none, so the recursion is one
    // level deep.
    if (!it->second) it->second = c == U'?' ? std::nullopt : getAdvance(U'?');
  }
  return it->second;
}

FT_Int32 FTRenderCache::loadFlags() const { return m_hinted ? FT_LOAD_NO_AUTOHINT : FT_LOAD_NO_HINTING; }

// FreeType loads the missing-glyph box for a code point the map lacks; that counts as a failure
// here, so that such characters show as '?'.
std::optional<int32_t> FTRenderCache::loadAdvance(char32_t c) {
  if (FT_Get_Char_Index(m_face, FT_ULong(c)) == 0 || FT_Load_Char(m_face, FT_ULong(c), loadFlags()) != 0)
    return std::nullopt;
  return int32_t(m_face->glyph->advance.x);
}

const FTCharBitmap* FTRenderCache::load(char32_t c) {
  if (FT_Get_Char_Index(m_face, FT_ULong(c)) == 0) return nullptr;
  if (FT_Load_Char(m_face, FT_ULong(c), FT_LOAD_RENDER | loadFlags()) != 0) return nullptr;
  const FT_GlyphSlot slot = m_face->glyph;

  // Coverage is kept as one byte per pixel. Glyphs FreeType hands over in another pixel mode
  // (1-bit bitmap strikes, 2 or 4 bits, colour) are converted to 8 bits first and their levels
  // spread over 0..255.
  FT_Bitmap converted;
  FT_Bitmap_Init(&converted);
  const FT_Bitmap* bitmap = &slot->bitmap;
  // levels stays 0 for modes other than gray; only 8-bit gray with 256 levels is copied unchanged.
  unsigned levels = bitmap->pixel_mode == FT_PIXEL_MODE_GRAY ? bitmap->num_grays : 0;
  const bool empty = bitmap->width == 0 || bitmap->rows == 0;  // a space has no pixels at all
  if (!empty && (bitmap->pixel_mode != FT_PIXEL_MODE_GRAY || levels != 256)) {
    if (FT_Bitmap_Convert(m_library->library, &slot->bitmap, &converted, 1) != 0) {
      FT_Bitmap_Done(m_library->library, &converted);
      return nullptr;
    }
    bitmap = &converted;
    levels = converted.num_grays;
  }
  FTCharBitmap glyph;
  glyph.advance = int32_t(slot->advance.x);
  glyph.top = slot->bitmap_top;
  glyph.left = slot->bitmap_left;
  glyph.width = bitmap->width;
  glyph.rows = bitmap->rows;
  glyph.pitch = int32_t(bitmap->width);
  glyph.coverage.resize(size_t(bitmap->width) * bitmap->rows);
  const size_t stride = size_t(std::abs(bitmap->pitch));
  for (unsigned r = 0; r < bitmap->rows; ++r) {
    // A negative pitch stores the rows bottom-up.
    const unsigned sourceRow = bitmap->pitch < 0 ? bitmap->rows - 1 - r : r;
    const uint8_t* in = bitmap->buffer + stride * sourceRow;
    uint8_t* out = glyph.coverage.data() + size_t(r) * bitmap->width;
    for (unsigned i = 0; i < bitmap->width; ++i)
      out[i] = levels > 1 && levels != 256 ? uint8_t(std::min(unsigned(in[i]), levels - 1) * 255 / (levels - 1)) : in[i];
  }
  FT_Bitmap_Done(m_library->library, &converted);
  // The returned pointer stays valid as more glyphs are added, since an unordered_map does not
  // move its elements.
  return &m_glyphs.emplace(c, std::move(glyph)).first->second;
}

} // namespace ZV::UIA::DETAIL
