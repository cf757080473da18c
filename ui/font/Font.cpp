/*
 * Measures and draws UTF-8 text using FreeType render caches obtained from the font engine, one
 * per backing scale factor. create reads the font bytes from a resource or stream and makes the
 * cache for scale 1. setBackingScaleFactor selects the cache for another scale, creating it if
 * needed, and the measuring and drawing calls work through cache(), the cache of the current
 * scale. Text is iterated in NFC form, a line ends at '\n', and widths are sums of per-character
 * advances rounded to whole pixels.
 */
#include "ui/font/Font.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

#include "commons/string/Utf8Iterator.h"
#include "gp/stream/Stream.h"
#include "gp/stream/ToStdVectorRaw.h"
#include "ui/picture/Picture.h"
#include "ui/resource/ResourceFacade.h"

namespace ZV::UIA {

using zv::string::utf8_iterator;

namespace {
constexpr int kLineHeightWithoutFont = 10;
}

Font::Font(const CreateData& data) { create(data); }

Font::Font(ZV::GP::Stream& stream, const CreateData& data) { create(stream, data); }

bool Font::create(const CreateData& data) {
  // A font is created at most once: an existing cache, or resource id 0, refuses.
  if (!m_renderCaches.empty() || data.resourceId == 0) return false;
  std::unique_ptr<ZV::GP::Stream> stream(ResourceFacade::getResource(uint32_t(data.resourceId), "TTFd", ZV::GP::Endian::eLittleEndian));
  if (!stream) return false;
  auto bytes = ZV::GP::toStdVectorRaw<uint8_t>(*stream);
  stream.reset();
  return allocateFont(data, std::move(bytes));
}

bool Font::create(ZV::GP::Stream& stream, const CreateData& data) {
  if (!m_renderCaches.empty()) return false;
  // The engine keeps a file's bytes under its name: a file already read is not read again for
  // another size or style.
  if (data.engine && data.engine->hasFont(data.name)) return allocateFont(data, std::nullopt);
  return allocateFont(data, ZV::GP::toStdVectorRaw<uint8_t>(stream));
}

DETAIL::FontKey Font::key() const {
  // The engine shares bytes and caches under this key: the resource id when nonzero, else the
  // name.
  if (m_resourceId != 0) return uint32_t(m_resourceId);
  return m_name;
}

bool Font::allocateFont(const CreateData& data, std::optional<std::vector<uint8_t>> bytes) {
  // Fields are stored before the checks, so a failed font still reports the data it was given.
  m_engine = data.engine;
  m_resourceId = data.resourceId;
  m_name = data.name;
  m_size = data.size;
  m_underline = (data.style & eUnderline) != 0;
  m_hinting = (data.style & eHinting) != 0;
  if (!m_engine || m_size > kMaxSize) return false;
  auto cache = m_engine->createRenderCache(key(), {m_size, m_hinting}, std::move(bytes));
  if (!cache) return false;
  m_renderCaches[1.0f] = std::move(cache);
  return true;
}

void Font::setBackingScaleFactor(float scale) const {
  if (scale == m_scale) return;
  // The scale is kept even when no cache can be made for it; cache() then finds none, and text
  // measures as 0 wide.
  m_scale = scale;
  // A scale that is no number or gives no pixel size has no cache (and is no map key).
  const float px = float(m_size) * scale;
  // The negated comparison is also true for NaN, so NaN and sizes past INT_MAX stop here; an
  // existing cache is reused.
  if (!(std::fabs(px) < float(INT_MAX)) || m_renderCaches.count(scale) || !m_engine) return;
  // Size 11 at scale 1.5 gives 16.5, which lroundf rounds away from zero to 17 px; a failed
  // request leaves the scale without a cache.
  if (auto cache = m_engine->createRenderCache(key(), {int32_t(std::lroundf(px)), m_hinting}, std::nullopt))
    m_renderCaches[scale] = std::move(cache);
}

DETAIL::FTRenderCache* Font::cache() const {
  // NaN cannot be ordered against the float keys, so it is answered before the map lookup.
  if (std::isnan(m_scale)) return nullptr;
  auto it = m_renderCaches.find(m_scale);
  return it == m_renderCaches.end() ? nullptr : it->second.get();
}

int Font::advanceSum(const char* text, const char* end, int stopAt) const {
  DETAIL::FTRenderCache* c = cache();
  if (!c || !text) return 0;
  int sum = 0;
  // Stops at the text's end, at the first '\n', or at the first character starting at or past end;
  // a null end sets no length limit.
  for (utf8_iterator it(text, utf8_iterator::eNFC); !it.at_end() && *it != U'\n' && (!end || it.start() < end); ++it) {
    sum += DETAIL::FTCharBitmap::toPixels(c->getAdvance(*it).value_or(0));
    // Stopping once stopAt is reached spares measuring the rest, so the sum may exceed stopAt by
    // the last advance.
    if (sum >= stopAt) break;
  }
  return sum;
}

int Font::getStringWidth(const char* text, int length) const {
  return advanceSum(text, length < 0 || !text ? nullptr : text + length, INT_MAX);
}

int Font::getStringWidthMultiline(const std::string& text) const {
  int widest = 0;
  size_t start = 0;
  for (;;) {
    const size_t end = text.find('\n', start);
    // Each call stops at the next '\n' by itself, so every line is measured once, including the
    // empty one after a trailing newline.
    widest = std::max(widest, getStringWidth(text.c_str() + start, -1));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return widest;
}

int Font::getCharPos(const char* text, int x, eRounding rounding) const {
  DETAIL::FTRenderCache* c = cache();
  if (x < 1 || !c || !text) return 0;
  int before = 0;
  utf8_iterator it(text, utf8_iterator::eNFC);
  for (; !it.at_end() && *it != U'\n'; ++it) {
    const std::optional<int32_t> advance = c->getAdvance(*it);
    const int after = before + DETAIL::FTCharBitmap::toPixels(advance.value_or(0));
    // A character with no advance adds nothing, and since before never exceeds x here, it is
    // stepped over.
    if (advance ? after > x : before > x) {
      // eUp always goes past the hit character, and eNearest goes past when x is nearer its right
      // edge: before 10, after 18 and x 15 give 3 < 5, so past.
      const bool past = rounding == eUp || (rounding == eNearest && after - x < x - before);
      return int((past ? it.position() : it.start()) - text);
    }
    before = after;
  }
  // x lies beyond the line, so the result is the offset where iteration stopped, at the newline or
  // the end.
  return int(it.start() - text);
}

int Font::getCharHeight() const {
  DETAIL::FTRenderCache* c = cache();
  return c ? c->getLineHeight() : kLineHeightWithoutFont;
}

int Font::getHorizontalAlignmentOffset(const char* text, eAlignment alignment, int width) const {
  if (alignment & eLeft) return 0;
  // Measuring stops at width, since a text that wide is placed at 0 anyway.
  const int t = advanceSum(text, nullptr, width);
  if (t >= width) return 0;
  // Centring rounds up: width 100 and text width 41 give (100 - 41 + 1) / 2 = 30.
  return (alignment & eRight) ? width - t : (width - t + 1) / 2;
}

void Font::renderChar(Picture& picture, int x, int y, const DETAIL::FTCharBitmap& glyph, uint32_t colour) const {
  DETAIL::FTRenderCache* c = cache();
  // The underline spans the glyph's whole advance at y minus the position, so a negative position
  // lies below the baseline.
  if (m_underline && c) picture.fillArea(x, y - c->getUnderlinePosition(), glyph.pixelAdvance(), c->getUnderlineThickness(), colour);
  const uint32_t A = colour >> 24;
  const ZV::GP::Rect clip = picture.getDrawableArea();
  const ZV::GP::Point origin = picture.getOrigin();
  for (uint32_t r = 0; r < glyph.rows; ++r) {
    const int64_t py = int64_t(y) - glyph.top + r;
    if (py < clip.top || py >= clip.bottom) continue;
    const uint8_t* row = glyph.coverage.data() + size_t(r) * size_t(glyph.pitch);
    for (uint32_t i = 0; i < glyph.width; ++i) {
      const int64_t px = int64_t(x) + glyph.left + i;
      if (px < clip.left || px >= clip.right) continue;
      uint32_t t = row[i] * A;
      // Coverage times the colour's alpha; a product under 255 would divide to 0, so the pixel is
      // left as it is.
      if (t < 255) continue;
      t /= 255;
      // Clipping is tested in drawable-area coordinates, and the origin is added only to index the
      // picture's rows.
      uint32_t& d = picture.getRow(int32_t(py) + origin.y)[px + origin.x];
      // Alpha adds up and saturates at 255, and each colour byte is mixed with weight t out of
      // 256: t 255 over channel 0 with colour 200 gives (200 * 255) >> 8 = 199.
      uint32_t out = std::min<uint32_t>(t + (d >> 24), 255) << 24;
      for (int shift = 0; shift < 24; shift += 8)
        out |= ((((d >> shift) & 0xFF) * (256 - t) + ((colour >> shift) & 0xFF) * t) >> 8) << shift;
      d = out;
    }
  }
}

void Font::renderTextMultiline(Picture& picture, const ZV::GP::Rect& rect, const ZV::GP::CharSequence<char>& text, uint32_t colour,
                               eAlignment alignment, int lineSpacing) const {
  DETAIL::FTRenderCache* c = cache();
  // Returning before the clip is saved leaves the picture untouched for empty text, an empty rect
  // or no cache.
  if (!c || text.empty() || text.data()[0] == '\0' || rect.isEmpty()) return;

  const bool hadClip = picture.isClipSet();
  const ZV::GP::Rect savedClip = picture.getClipRect();
  const ZV::GP::Point savedOrigin = picture.getOrigin();
  picture.setClipRect(hadClip ? rect.intersection(savedClip) : rect);

  const char* begin = text.data();
  const char* end = begin + text.size();
  const int lines = int(std::count(begin, end, '\n'));
  const int lineHeight = c->getLineHeight();
  // The height of all lines with spacing between them: two newlines, line height 14 and spacing 2
  // give 2 * 2 + 3 * 14 = 46.
  const int64_t textHeight = int64_t(lines) * lineSpacing + int64_t(lines + 1) * lineHeight;
  // y is the first line's baseline, placed at the top, bottom or centre of rect.
  int64_t y = rect.top + c->getAscent();
  if (alignment & eBottom)
    y = rect.bottom - textHeight + c->getAscent();
  else if (!(alignment & eTop))
    y += (int64_t(rect.bottom) - rect.top - textHeight) / 2;

  const char* line = begin;
  while (line < end && *line != '\0' && y <= rect.bottom) {
    const char* lineEnd = std::find(line, end, '\n');
    // Lines wholly above rect are not drawn but still move y down.
    if (y + lineHeight >= rect.top) {
      int64_t x = rect.left + getHorizontalAlignmentOffset(line, eAlignment(alignment & (eLeft | eRight)), rect.right - rect.left);
      for (utf8_iterator it(line, utf8_iterator::eNFC); !it.at_end() && it.start() < lineEnd; ++it) {
        const DETAIL::FTCharBitmap* glyph = c->getCharBitmap(*it);
        // Glyphs at or past the right edge are not drawn, though the loop still runs to the line's
        // end.
        if (!glyph || x >= rect.right) continue;
        renderChar(picture, int(x), int(y), *glyph, colour);
        x += glyph->pixelAdvance();
      }
    }
    if (lineEnd == end) break;
    y += lineHeight + lineSpacing;
    line = lineEnd + 1;
  }

  // Clip and origin are put back as saved, and the caller's clip is restored only if one was set.
  picture.resetClipRect();
  picture.setOrigin(savedOrigin);
  if (hadClip) picture.setClipRect(savedClip);
}

} // namespace ZV::UIA
