#pragma once
// Skin metadata carried by every picture: alpha meaning, animation strip layout and the borders
// that stay fixed when the picture is stretched. A value type, stored as a 33-byte record.
#include <cstdint>
#include <tuple>

namespace ZV::GP { class Stream; }

namespace ZV::UIA {

class PictureProperties {
public:
  enum eOrientation : uint32_t { eVertical = 1, eHorizontal = 2 };
  enum eResizeFlags : uint32_t { eVertResizable = 1, eHorzResizable = 2 };

  PictureProperties() = default;
  PictureProperties(const PictureProperties&) = default;
  PictureProperties& operator=(const PictureProperties&) = default;
  virtual ~PictureProperties() = default;

  virtual void setAlphaChannel(bool alpha);
  virtual void setHorizontalAnimation(bool horizontal);
  virtual void setAnimationOrientation(eOrientation orientation);
  virtual void setNumAnimations(uint32_t count);
  virtual void setVertResizable(bool resizable);
  virtual void setHorzResizable(bool resizable);
  virtual void setFixedTop(int32_t v);
  virtual void setFixedBottom(int32_t v);
  virtual void setFixedLeft(int32_t v);
  virtual void setFixedRight(int32_t v);
  // The record: u32 version (1), alpha byte, orientation, frame count, resize flags, then the
  // four fixed borders, in the stream's byte order. Failures show in the stream's state.
  virtual bool read(ZV::GP::Stream& stream);
  virtual bool write(ZV::GP::Stream& stream);
  // Hook for subclasses, called after every change.
  virtual void propertiesChanged();

  bool getAlphaChannel() const { return m_alphaChannel; }
  eOrientation getAnimationOrientation() const { return m_orientation; }
  bool isHorizontalAnimation() const { return m_orientation != eVertical; }
  uint32_t getNumAnimations() const { return m_numAnimations; }
  uint32_t getResizeFlags() const { return m_resizeFlags; }
  bool isVertResizable() const { return (m_resizeFlags & eVertResizable) != 0; }
  bool isHorzResizable() const { return (m_resizeFlags & eHorzResizable) != 0; }
  int32_t getFixedTop() const { return m_fixedTop; }
  int32_t getFixedBottom() const { return m_fixedBottom; }
  int32_t getFixedLeft() const { return m_fixedLeft; }
  int32_t getFixedRight() const { return m_fixedRight; }

  // Field-by-field order, used by the picture caches as a key.
  auto tie() const {
    return std::tuple(m_alphaChannel, uint32_t(m_orientation), m_numAnimations, m_resizeFlags,
                      m_fixedTop, m_fixedBottom, m_fixedLeft, m_fixedRight);
  }
  friend bool operator==(const PictureProperties& a, const PictureProperties& b) {
    return a.tie() == b.tie();
  }
  friend bool operator<(const PictureProperties& a, const PictureProperties& b) {
    return a.tie() < b.tie();
  }

private:
  void setResizeBit(uint32_t bit, bool on);

  bool m_alphaChannel = false;
  eOrientation m_orientation = eVertical;
  uint32_t m_numAnimations = 0;
  uint32_t m_resizeFlags = 0;
  int32_t m_fixedTop = 0;
  int32_t m_fixedBottom = 0;
  int32_t m_fixedLeft = 0;
  int32_t m_fixedRight = 0;
};

} // namespace ZV::UIA
