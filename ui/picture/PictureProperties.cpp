/*
 * Holds a picture's alpha flag, animation layout, resize flags and fixed border widths, and
 * serialises them as one versioned record. Each setter stores a value only when it differs from
 * the current one and then calls propertiesChanged, whose body here is empty. read calls
 * propertiesChanged after every load. read and write must keep the same field order: version,
 * alpha, orientation, frame count, resize flags, then top, bottom, left and right.
 */
#include "ui/picture/PictureProperties.h"

#include "gp/stream/Stream.h"

namespace ZV::UIA {

namespace {
// write puts this first, and read skips over it.
constexpr uint32_t kRecordVersion = 1;
}

void PictureProperties::setAlphaChannel(bool alpha) {
  if (m_alphaChannel == alpha) return;
  m_alphaChannel = alpha;
  propertiesChanged();
}

void PictureProperties::setHorizontalAnimation(bool horizontal) {
  // false maps to eVertical, under which the combiner steps frames down the rows.
  setAnimationOrientation(horizontal ? eHorizontal : eVertical);
}

void PictureProperties::setAnimationOrientation(eOrientation orientation) {
  if (m_orientation == orientation) return;
  m_orientation = orientation;
  propertiesChanged();
}

void PictureProperties::setNumAnimations(uint32_t count) {
  if (m_numAnimations == count) return;
  m_numAnimations = count;
  propertiesChanged();
}

void PictureProperties::setVertResizable(bool resizable) {
  setResizeBit(eVertResizable, resizable);
}

void PictureProperties::setHorzResizable(bool resizable) {
  setResizeBit(eHorzResizable, resizable);
}

void PictureProperties::setFixedTop(int32_t v) {
  if (m_fixedTop == v) return;
  m_fixedTop = v;
  propertiesChanged();
}

void PictureProperties::setFixedBottom(int32_t v) {
  if (m_fixedBottom == v) return;
  m_fixedBottom = v;
  propertiesChanged();
}

void PictureProperties::setFixedLeft(int32_t v) {
  if (m_fixedLeft == v) return;
  m_fixedLeft = v;
  propertiesChanged();
}

void PictureProperties::setFixedRight(int32_t v) {
  if (m_fixedRight == v) return;
  m_fixedRight = v;
  propertiesChanged();
}

void PictureProperties::setResizeBit(uint32_t bit, bool on) {
  // Setting a bit that is already set, or clearing one that is already clear, leaves the flags
  // equal, so no notification follows.
  const uint32_t flags = on ? (m_resizeFlags | bit) : (m_resizeFlags & ~bit);
  if (flags == m_resizeFlags) return;
  m_resizeFlags = flags;
  propertiesChanged();
}

bool PictureProperties::read(ZV::GP::Stream& stream) {
  stream.readU32();  // record version: only 1 exists
  m_alphaChannel = stream.readBoolean();
  m_orientation = eOrientation(stream.readU32());
  m_numAnimations = stream.readU32();
  m_resizeFlags = stream.readU32();
  m_fixedTop = stream.readS32();
  m_fixedBottom = stream.readS32();
  m_fixedLeft = stream.readS32();
  m_fixedRight = stream.readS32();
  propertiesChanged();
  return true;
}

bool PictureProperties::write(ZV::GP::Stream& stream) {
  stream.writeU32(kRecordVersion);
  stream.writeBoolean(m_alphaChannel);
  stream.writeU32(m_orientation);
  stream.writeU32(m_numAnimations);
  stream.writeU32(m_resizeFlags);
  stream.writeS32(m_fixedTop);
  stream.writeS32(m_fixedBottom);
  stream.writeS32(m_fixedLeft);
  stream.writeS32(m_fixedRight);
  return true;
}

void PictureProperties::propertiesChanged() {}

} // namespace ZV::UIA
