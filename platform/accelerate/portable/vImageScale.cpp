/*
 * Scales a four-channel 8-bit image bilinearly. taps precomputes, for each destination column and
 * row, two source indices and the 1/256 weight of the second. vImageScale_ARGB8888 validates the
 * buffers, then blends each channel of every destination pixel from the four source pixels those
 * taps name, in integer arithmetic.
 */
#include "platform/accelerate/vImage.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace platform::accelerate {

namespace {

// Source position (in 1/256 pixel) for each destination index: pixel centres mapped onto
// pixel centres, clamped to the edge pixels.
struct Tap {
  size_t i0, i1;
  uint32_t weight;  // of i1, 0..256
};

std::vector<Tap> taps(size_t dst, size_t src) {
  std::vector<Tap> out(dst);
  const double ratio = double(src) / double(dst);
  for (size_t i = 0; i < dst; ++i) {
    // Shrinking 4 to 2 gives pos 0.5 and 2.5, so weight 128 between pixels 0 and 1, and between 2
    // and 3. Enlarging 2 to 4 gives -0.25, clamped to 0, and 1.25, clamped to 1, where i1 equals
    // i0 and the edge pixel repeats.
    const double pos = std::clamp((double(i) + 0.5) * ratio - 0.5, 0.0, double(src - 1));
    const size_t i0 = size_t(pos);
    out[i] = {i0, std::min(i0 + 1, src - 1), uint32_t(std::lround((pos - double(i0)) * 256.0))};
  }
  return out;
}

} // namespace

vImage_Error vImageScale_ARGB8888(const vImage_Buffer* src, const vImage_Buffer* dest, void* tempBuffer, vImage_Flags flags) {
  if (!src || !dest || !src->data || !dest->data) return kvImageNullPointerArgument;
  if (tempBuffer || flags != kvImageNoFlags || src->width == 0 || src->height == 0 ||
      src->rowBytes < src->width * 4 || dest->rowBytes < dest->width * 4)
    return kvImageInvalidParameter;
  // An empty destination is valid and returns without writing anything.
  if (dest->width == 0 || dest->height == 0) return kvImageNoError;

  const std::vector<Tap> xs = taps(dest->width, src->width), ys = taps(dest->height, src->height);
  const auto* in = static_cast<const uint8_t*>(src->data);
  auto* out = static_cast<uint8_t*>(dest->data);
  for (size_t y = 0; y < dest->height; ++y) {
    const uint8_t* r0 = in + ys[y].i0 * src->rowBytes;
    const uint8_t* r1 = in + ys[y].i1 * src->rowBytes;
    const uint32_t wy = ys[y].weight;
    uint8_t* o = out + y * dest->rowBytes;
    for (size_t x = 0; x < dest->width; ++x) {
      const size_t a = xs[x].i0 * 4, b = xs[x].i1 * 4;
      const uint32_t wx = xs[x].weight;
      for (int c = 0; c < 4; ++c) {
        const uint32_t top = r0[a + c] * (256 - wx) + r0[b + c] * wx;
        const uint32_t bottom = r1[a + c] * (256 - wx) + r1[b + c] * wx;
        // The two passes scale by 256 × 256, so +32768 then >> 16 rounds to nearest. For example,
        // 0 and 255 at wx 128, wy 0 give 8355840 + 32768 = 8388608, which shifts to 128. The
        // largest sum is 65280 × 256, which fits in 32 bits.
        o[x * 4 + c] = uint8_t((top * (256 - wy) + bottom * wy + 32768) >> 16);
      }
    }
  }
  return kvImageNoError;
}

} // namespace platform::accelerate
