// PNG through libpng, transformed to B, G, R, A rows.
#include <csetjmp>
#include <vector>

#include <png.h>

#include "gp/stream/Stream.h"
#include "ui/picture/Picture.h"

namespace ZV::UIA {

namespace {

// The reason goes to the caller's limits, when it gave some.
void PNGErrorHelper(png_structp png, png_const_charp text) {
  if (auto* limits = static_cast<Picture::DecodeLimits*>(png_get_error_ptr(png))) limits->fail(text);
  png_longjmp(png, 1);
}

// Warnings go to the caller's limits when it gave some, else nowhere (never to a stream of the
// process's own).
void PNGWarningHelper(png_structp png, png_const_charp text) {
  if (auto* limits = static_cast<Picture::DecodeLimits*>(png_get_error_ptr(png))) limits->warn(text);
}

// A read that delivers fewer bytes than asked is an error: the decoder never sees bytes that
// are not in the file.
void PNGReadHelper(png_structp png, png_bytep data, png_size_t length) {
  auto* stream = static_cast<ZV::GP::Stream*>(png_get_io_ptr(png));
  ZV::GP::IStorage* storage = stream->getStorage();
  if (!storage || storage->read(data, length) != length) png_error(png, "short read");
}

// The part of the decode that libpng may leave by jumping: nothing with a destructor is made
// here, the row pointers live in the caller.
bool decode(png_structp png, png_infop info, Picture& picture, std::vector<png_bytep>& rows, int& colourType,
            Picture::DecodeLimits* limits) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_read_info(png, info);
  png_uint_32 width = 0, height = 0;
  int bitDepth = 0;
  if (!png_get_IHDR(png, info, &width, &height, &bitDepth, &colourType, nullptr, nullptr, nullptr)) return false;
  if (limits && !limits->admits(width, height)) return false;

  if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
  if (bitDepth == 16) png_set_strip_16(png);
  switch (colourType) {
    case PNG_COLOR_TYPE_GRAY:
      png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
      png_set_gray_to_rgb(png);
      break;
    case PNG_COLOR_TYPE_GRAY_ALPHA:
      png_set_gray_to_rgb(png);
      break;
    case PNG_COLOR_TYPE_RGB:
      png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
      png_set_bgr(png);
      break;
    case PNG_COLOR_TYPE_RGB_ALPHA:
      png_set_bgr(png);
      break;
    case PNG_COLOR_TYPE_PALETTE:
      png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
      png_set_palette_to_rgb(png);
      png_set_bgr(png);
      break;
    default:
      return false;
  }
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  // Every row must come out as exactly width pixels of four bytes, or the rows would overrun.
  if (width > uint32_t(INT32_MAX) || height > uint32_t(INT32_MAX) || png_get_rowbytes(png, info) != size_t(width) * 4)
    return false;
  if (!picture.setSize(int32_t(width), int32_t(height), true)) return false;
  rows.resize(height);
  for (png_uint_32 y = 0; y < height; ++y) rows[y] = reinterpret_cast<png_bytep>(picture.getRow(int32_t(y)));
  png_read_image(png, rows.data());
  png_read_end(png, nullptr);
  return true;
}

bool hasTranslucentPixel(const Picture& picture) {
  const size_t count = size_t(picture.getWidth()) * size_t(picture.getHeight());
  const uint32_t* p = picture.getPixels();
  for (size_t i = 0; i < count; ++i)
    if ((p[i] >> 24) < 255) return true;
  return false;
}

} // namespace

bool Picture::readPNG(ZV::GP::Stream& stream, eOrientation, bool detectAlpha, DecodeLimits* limits) {
  // The header's version is the one the library was built against, so its check passes.
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, limits, PNGErrorHelper, PNGWarningHelper);
  if (!png) return false;
  // The pixels need IHDR, PLTE, tRNS and IDAT only: every other chunk, known to libpng (text,
  // profiles, suggested palettes...) or not, is skipped through a small buffer as its checksum
  // is checked: never inflated, kept, nor allocated for its claimed length.
  png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    return false;
  }
  png_set_read_fn(png, &stream, PNGReadHelper);
  std::vector<png_bytep> rows;
  int colourType = -1;
  const bool ok = decode(png, info, *this, rows, colourType, limits);
  png_destroy_read_struct(&png, &info, nullptr);
  if (!ok) return false;
  const bool alphaType = colourType == PNG_COLOR_TYPE_PALETTE || colourType == PNG_COLOR_TYPE_GRAY_ALPHA ||
                         colourType == PNG_COLOR_TYPE_RGB_ALPHA;
  setAlphaChannel(detectAlpha && alphaType && hasTranslucentPixel(*this));
  return true;
}

} // namespace ZV::UIA
