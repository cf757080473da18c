#pragma once
// Stand-in for the one vImage call the picture code makes: a smooth scale of a 4-channel,
// 8-bit-per-channel image. The four channels are treated alike, so the byte order of the
// pixels (ARGB, BGRA...) does not matter.
#include <cstddef>
#include <cstdint>

namespace platform::accelerate {

struct vImage_Buffer {
  void* data;        // first byte of the first row; owned by the caller
  size_t height;     // rows
  size_t width;      // pixels per row
  size_t rowBytes;   // bytes from one row to the next (at least width x 4)
};

using vImage_Flags = uint32_t;
using vImage_Error = ptrdiff_t;

constexpr vImage_Flags kvImageNoFlags = 0;
constexpr vImage_Error kvImageNoError = 0;
constexpr vImage_Error kvImageNullPointerArgument = -21772;
constexpr vImage_Error kvImageInvalidParameter = -21773;

// Scales src into the whole of dest with bilinear interpolation between pixel centres (edge
// pixels repeated), writing every destination pixel. Runs synchronously on the calling thread
// and blocks until done; neither buffer is retained. tempBuffer must be null (no temporary
// buffer is needed) and flags kvImageNoFlags. Fails without writing, returning
// kvImageNullPointerArgument for a missing buffer or data, or kvImageInvalidParameter for an
// empty source, a row stride smaller than the row, or another argument.
vImage_Error vImageScale_ARGB8888(const vImage_Buffer* src, const vImage_Buffer* dest, void* tempBuffer, vImage_Flags flags);

} // namespace platform::accelerate
