#pragma once
// A 32-bit raster in B, G, R, A byte order, rows of width x 4 bytes, top row first: the backing
// store of a window, which the window system puts on the screen as it is.

#include <cstdint>
#include <vector>

namespace platform::coregraphics {

struct Bitmap {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels; // width * height * 4

    void resize(int w, int h, std::uint32_t fill = 0xFFFFFFFF);
    std::uint8_t* row(int y) { return pixels.data() + static_cast<std::size_t>(y) * width * 4; }
    std::uint8_t const* row(int y) const { return pixels.data() + static_cast<std::size_t>(y) * width * 4; }
    // 0xAARRGGBB of the pixel; 0 outside.
    std::uint32_t pixel(int x, int y) const;
};

} // namespace platform::coregraphics
