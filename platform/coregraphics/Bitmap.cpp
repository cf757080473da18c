/*
 * Grows or shrinks the raster while keeping the pixels where the old and new sizes overlap, and
 * reads one pixel back as a packed 0xAARRGGBB value.
 */
#include "platform/coregraphics/Bitmap.h"

namespace platform::coregraphics {

void Bitmap::resize(int w, int h, std::uint32_t fill)
{
    // Negative sizes become zero, which leaves an empty pixel vector.
    if (w < 0)
        w = 0;
    if (h < 0)
        h = 0;
    std::vector<std::uint8_t> next(static_cast<std::size_t>(w) * h * 4);
    // The fill is stored low byte first, so 0xFF336699 becomes the bytes 99, 66, 33, FF: B, G, R,
    // A.
    for (std::size_t i = 0; i < next.size(); i += 4) {
        next[i] = fill & 0xFF;
        next[i + 1] = (fill >> 8) & 0xFF;
        next[i + 2] = (fill >> 16) & 0xFF;
        next[i + 3] = fill >> 24;
    }
    // Keep what was drawn where the two sizes overlap, as a resized window does.
    for (int y = 0; y < h && y < height; ++y)
        for (int x = 0; x < w && x < width; ++x)
            for (int c = 0; c < 4; ++c)
                next[(static_cast<std::size_t>(y) * w + x) * 4 + c] = pixels[(static_cast<std::size_t>(y) * width + x) * 4 + c];
    // Width is assigned only after the copy, because the copy indexes the old pixels with the old
    // width.
    width = w;
    height = h;
    pixels = std::move(next);
}

std::uint32_t Bitmap::pixel(int x, int y) const
{
    if (x < 0 || y < 0 || x >= width || y >= height)
        return 0;
    std::uint8_t const* p = row(y) + x * 4;
    // Bytes are reassembled in the same order the fill wrote them, so a filled pixel reads back as
    // the fill value.
    return (std::uint32_t(p[3]) << 24) | (std::uint32_t(p[2]) << 16) | (std::uint32_t(p[1]) << 8) | p[0];
}

} // namespace platform::coregraphics
