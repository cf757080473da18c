// Which areas of each frame's nine-slice grid are fully transparent, so that placement can
// skip them.
#include <algorithm>

#include "ui/picture/Picture.h"

namespace ZV::UIA {

// The flags vector is cleared first, so any early return leaves no flags at all.
void Picture::initEmptyAreaFlags() {
  m_emptyAreaFlags.clear();
  // If there are no pixels, no resize flags or no alpha channel, no area is reported empty.
  if (!m_pixels || getResizeFlags() == 0 || !getAlphaChannel()) return;

  // Counts at least one frame.
  const uint32_t frames = std::max<uint32_t>(getNumAnimations(), 1);
  const int64_t fw = getAnimationWidth(), fh = getAnimationHeight();
  const int64_t left = isHorzResizable() ? getFixedLeft() : 0;
  const int64_t right = isHorzResizable() ? getFixedRight() : 0;
  const int64_t top = isVertResizable() ? getFixedTop() : 0;
  const int64_t bottom = isVertResizable() ? getFixedBottom() : 0;
  // The middle slice must be at least one pixel wide and one pixel high.
  if (fw - left - right < 1 || fh - top - bottom < 1) return;
  // Borders given as negative widths would address pixels outside the frame.
  if (left < 0 || right < 0 || top < 0 || bottom < 0) return;

  // All nine bits start set; a bit is cleared at the first pixel found in that area with non-zero
  // alpha.
  m_emptyAreaFlags.assign(frames, 511);
  // Column bounds of the three areas. For example, fw 30, left 8 and right 6 give the areas [0,8),
  // [8,24) and [24,30).
  const int64_t areaEnd[3] = {left, fw - right, fw};
  const int64_t bandEnd[3] = {top, fh - bottom, fh};
  for (uint32_t k = 0; k < frames; ++k) {
    const bool vertical = getAnimationOrientation() == eVertical;
    const int64_t fx = vertical ? 0 : int64_t(k) * (m_width / frames);
    const int64_t fy = vertical ? int64_t(k) * (m_height / frames) : 0;
    uint32_t& word = m_emptyAreaFlags[k];
    for (int64_t row = 0; row < fh;) {
      const int band = row < bandEnd[0] ? 0 : row < bandEnd[1] ? 1 : 2;
      const uint32_t bandBits = 7u << (3 * band);
      // Once all three areas of a band are known to be non-empty, the band's remaining rows are
      // skipped; in band 2 this ends the frame.
      if ((word & bandBits) == 0) {
        if (band == 2) break;
        row = bandEnd[band];
        continue;
      }
      const uint32_t* line = getRow(int32_t(fy + row)) + fx;
      int area = 0;
      while (area < 3 && !(word & (1u << (3 * band + area)))) ++area;
      for (int64_t col = area == 0 ? 0 : areaEnd[area - 1]; area < 3;) {
        if (col >= areaEnd[area]) {
          ++area;
          continue;
        }
        // The top byte is alpha. One visible pixel clears the bit, and the scan jumps to the next
        // area.
        if ((line[col] >> 24) > 0) {
          word &= ~(1u << (3 * band + area));
          col = areaEnd[area];
          ++area;
        } else {
          ++col;
        }
      }
      ++row;
    }
  }
}

} // namespace ZV::UIA
