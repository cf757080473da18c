// Scaled copies of a picture: the platform's smooth scaler, or nearest neighbour through GIL.
#include <cmath>

#include <boost/gil.hpp>
#include <boost/gil/extension/numeric/resample.hpp>
#include <boost/gil/extension/numeric/sampler.hpp>

#include "platform/accelerate/vImage.h"
#include "ui/picture/Picture.h"

namespace ZV::UIA {

namespace {

namespace gil = boost::gil;

gil::bgra8_view_t viewOf(Picture& p) {
  return gil::interleaved_view(p.getWidth(), p.getHeight(), reinterpret_cast<gil::bgra8_pixel_t*>(p.getPixels()),
                               std::ptrdiff_t(p.getWidth()) * 4);
}

gil::bgra8c_view_t viewOf(const Picture& p) {
  return gil::interleaved_view(p.getWidth(), p.getHeight(), reinterpret_cast<const gil::bgra8c_pixel_t*>(p.getPixels()),
                               std::ptrdiff_t(p.getWidth()) * 4);
}

// Resamples the whole source into the whole destination with GIL's nearest-neighbour sampler.
// GIL's resize_view maps corner pixels onto corner pixels, which for a source one pixel wide
// (or high) lands half of the destination outside the source and leaves it unwritten; such
// sources are mapped pixel centre to pixel centre instead, which always lands inside.
void resize_via_gil_nearest(const gil::bgra8c_view_t& src, const gil::bgra8_view_t& dst) {
  if (src.width() > 1 && src.height() > 1) {
    gil::resize_view(src, dst, gil::nearest_neighbor_sampler());
    return;
  }
  const double sx = double(src.width()) / double(dst.width()), sy = double(src.height()) / double(dst.height());
  const auto map = gil::matrix3x2<double>::get_translate(0.5, 0.5) * gil::matrix3x2<double>::get_scale(sx, sy) *
                   gil::matrix3x2<double>::get_translate(-0.5, -0.5);
  gil::resample_pixels(src, dst, map, gil::nearest_neighbor_sampler());
}

int32_t scaled(int32_t v, float scale) {
  const float s = float(v) * scale;
  // NaN, negative and oversized results give an empty picture rather than an undefined size.
  if (!(s >= 0.0f) || s > float(INT32_MAX / 2)) return 0;
  return int32_t(std::lroundf(s));
}

} // namespace

std::unique_ptr<Picture> Picture::cloneAndScale(float scale, Sampling sampling) const {
  auto copy = std::make_unique<Picture>();
  copy->setAlphaChannel(getAlphaChannel());
  copy->setAnimationOrientation(getAnimationOrientation());
  copy->setNumAnimations(getNumAnimations());
  copy->setVertResizable(isVertResizable());
  copy->setHorzResizable(isHorzResizable());
  copy->setFixedTop(scaled(getFixedTop(), scale));
  copy->setFixedBottom(scaled(getFixedBottom(), scale));
  copy->setFixedLeft(scaled(getFixedLeft(), scale));
  copy->setFixedRight(scaled(getFixedRight(), scale));

  int32_t w = scaled(m_width, scale), h = scaled(m_height, scale);
  if (uint64_t(w) * uint64_t(h) * 4 > kMaxBytes) w = h = 0;
  if (w == 0 || h == 0) {
    // No pixels to make: the copy has its size but no block.
    copy->m_width = w;
    copy->m_height = h;
    copy->resetClipRect();
    return copy;
  }
  copy->setSize(w, h, true);
  if (sampling == eSmooth) {
    const platform::accelerate::vImage_Buffer in{const_cast<uint32_t*>(m_pixels), size_t(m_height), size_t(m_width), size_t(m_width) * 4};
    const platform::accelerate::vImage_Buffer out{copy->m_pixels, size_t(h), size_t(w), size_t(w) * 4};
    platform::accelerate::vImageScale_ARGB8888(&in, &out, nullptr, platform::accelerate::kvImageNoFlags);
  } else {
    resize_via_gil_nearest(viewOf(*this), viewOf(*copy));
  }
  return copy;
}

} // namespace ZV::UIA
