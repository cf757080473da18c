#pragma once
// The one raster type: 32-bit pixels stored B, G, R, A (the word 0xAARRGGBB, straight alpha),
// rows of width x 4 bytes, with a drawing origin and an optional clip rectangle. Coordinates
// passed to drawing operations are local: local (x, y) is pixel (x + origin.x, y + origin.y).
// Operations with the suffix UC are unclipped: the caller guarantees every pixel is inside.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "gp/geometry/Point.h"
#include "gp/geometry/Rect.h"
#include "ui/picture/PictureProperties.h"

namespace ZV::GP { class Stream; }

namespace ZV::UIA {

class Picture : public PictureProperties {
public:
  // Scaling filters of cloneAndScale: 0 the platform's smooth scaler, any other value nearest
  // neighbour.
  enum Sampling : int { eSmooth = 0, eNearestNeighbour = 1 };

  // No picture is ever larger than this (bytes); larger requests fail like a missing block.
  static constexpr uint64_t kMaxBytes = uint64_t(1) << 28;  // 64 megapixels, e.g. 8192 x 8192
  // No embedded colour profile is larger than this (bytes, its pieces together, each with the
  // header of its segment): far above a display profile's few kilobytes and a printing press's
  // CMYK profile of half a megabyte. A larger one is not kept, and the picture fails as for a
  // profile that cannot be read.
  static constexpr size_t kMaxProfileBytes = size_t(1) << 20;

  Picture() = default;
  Picture(const Picture&) = delete;
  Picture& operator=(const Picture&) = delete;
  ~Picture() override = default;

  // Storage. Contents are neither kept nor cleared. False when no block exists afterwards,
  // also for a negative size or one above kMaxBytes (the picture is then left as it was).
  virtual bool reallocData(int32_t width, int32_t height, bool force);
  // Resizes, resets the origin to (0, 0) and removes the clip. False changes nothing.
  bool setSize(int32_t width, int32_t height, bool force);

  int32_t getWidth() const { return m_width; }
  int32_t getHeight() const { return m_height; }
  uint32_t getCapacity() const { return m_capacity; }
  uint32_t* getPixels() { return m_pixels; }
  const uint32_t* getPixels() const { return m_pixels; }
  uint32_t* getRow(int32_t y) { return m_pixels + size_t(y) * size_t(m_width); }
  const uint32_t* getRow(int32_t y) const { return m_pixels + size_t(y) * size_t(m_width); }

  uint32_t getAnimationWidth() const;
  uint32_t getAnimationHeight() const;

  // Clip and origin.
  void setClipRect(const ZV::GP::Rect& rect);
  void resetClipRect();
  bool isClipSet() const { return m_clipSet; }
  const ZV::GP::Rect& getClipRect() const { return m_clipRect; }
  void setOrigin(const ZV::GP::Point& origin);
  const ZV::GP::Point& getOrigin() const { return m_origin; }
  void setUseLegacyAlphaCompositing(bool legacy) { m_legacyCompositing = legacy; }
  bool getUseLegacyAlphaCompositing() const { return m_legacyCompositing; }
  // The area drawing is limited to, in local coordinates: the clip rectangle, or the picture's
  // bounds when no clip is set.
  ZV::GP::Rect getDrawableArea() const;

  // Drawing primitives; colours 0xAARRGGBB, coordinates local.
  void clear(uint32_t colour);
  void setPixelUC(int32_t x, int32_t y, uint32_t colour);
  void drawLineH(int32_t x, int32_t y, int32_t length, uint32_t colour);
  void drawLineHUC(int32_t x, int32_t y, int32_t length, uint32_t colour);
  void drawLineV(int32_t x, int32_t y, int32_t length, uint32_t colour);
  void drawLineVUC(int32_t x, int32_t y, int32_t length, uint32_t colour);
  void drawLine(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t colour);
  void drawLineUC(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t colour);
  void drawLineAA(float x0, float y0, float x1, float y1, uint32_t colour);
  void drawRectangle(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour);
  void fillArea(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour);
  void fillAreaUC(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour);
  void setAreaColor(const ZV::GP::Rect& rect, uint32_t colour);
  void invertArea(int32_t x, int32_t y, int32_t w, int32_t h);

  // Empty-area flags: one 9-bit word per animation frame, a set bit meaning that area of the
  // nine-slice grid is fully transparent (1 top-left ... 256 bottom-right).
  void initEmptyAreaFlags();
  const std::vector<uint32_t>& getEmptyAreaFlags() const { return m_emptyAreaFlags; }

  // Compositing (functor types in ui/picture/PictureCombinerFunctors.h, instantiated for
  // CopySource and BlendUsingAlpha).
  template <class Functor>
  void putPicture(int32_t x, int32_t y, const Picture& src, uint32_t frame, const ZV::GP::Rect* srcRect);
  template <class Functor>
  void putStretched(const ZV::GP::Rect& dst, const Picture& src, uint32_t frame, const ZV::GP::Rect* clip);
  // The copy functor's pixel operation: (sx, sy, w, h) of src onto local (x, y).
  void copyAreaUC(int32_t x, int32_t y, int32_t w, int32_t h, const Picture& src, int32_t sx, int32_t sy);
  // A new picture of lroundf(width x scale) by lroundf(height x scale) with the properties and
  // scaled borders of this one.
  std::unique_ptr<Picture> cloneAndScale(float scale, Sampling sampling) const;

  // Bounds on one decode, and what the decode met. A file whose picture would have more than
  // maxPixels pixels is refused from its header, before anything is allocated, and a
  // progressive JPEG is stopped at its scan number maxScans + 1; `exceeded` then says which
  // bound was passed. The decoders' warnings are counted, the first one kept for a message.
  struct DecodeLimits {
    enum eExceeded { eNone, ePixels, eScans };
    uint64_t maxPixels = kMaxBytes / 4;
    int32_t maxScans = INT32_MAX;
    eExceeded exceeded = eNone;
    uint64_t pixels = 0;  // of the last picture whose header was read
    uint32_t warnings = 0;
    std::string firstWarning;
    std::string failure;  // why the decoder gave up, when it said
    // Whether a picture of width x height fits; when not, exceeded becomes ePixels.
    bool admits(uint64_t width, uint64_t height);
    void warn(const char* text);
    void fail(const char* text);
  };

  // Readers: fill the picture from a stream; false on any failure (the picture may then have
  // been resized and partly written). The orientation is not used by any reader. Without
  // limits a decode is bounded by kMaxBytes only, and warnings are dropped. readDetect reads
  // the stream as the kind its first bytes name: PNG and JPEG by their signatures, anything else
  // as TGA, which has none.
  bool readDetect(ZV::GP::Stream& stream, eOrientation orientation, bool detectAlpha, DecodeLimits* limits = nullptr);
  bool readPNG(ZV::GP::Stream& stream, eOrientation orientation, bool detectAlpha, DecodeLimits* limits = nullptr);
  bool readJPG(ZV::GP::Stream& stream, eOrientation orientation, bool detectAlpha, DecodeLimits* limits = nullptr);
  bool readTGA(ZV::GP::Stream& stream, eOrientation orientation, bool detectAlpha, DecodeLimits* limits = nullptr);

private:
  uint32_t& pixelAt(int32_t x, int32_t y) {
    return m_pixels[size_t(y + m_origin.y) * size_t(m_width) + size_t(x + m_origin.x)];
  }
  void plotClipped(int32_t x, int32_t y, uint32_t colour, const ZV::GP::Rect& clip);

  std::unique_ptr<uint8_t[]> m_block;
  uint32_t* m_pixels = nullptr;
  int32_t m_width = 0;
  int32_t m_height = 0;
  uint32_t m_capacity = 0;
  bool m_legacyCompositing = false;
  bool m_clipSet = false;
  ZV::GP::Rect m_clipRect{};
  ZV::GP::Point m_origin{};
  std::vector<uint32_t> m_emptyAreaFlags;
};

} // namespace ZV::UIA
