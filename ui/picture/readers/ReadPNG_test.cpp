/*
 * Checks the PNG reader on files written by libpng in the tests. Each colour type and depth must
 * come out as the expected 32-bit pixels, with the alpha flag set only when a translucent pixel
 * turns up in a type that can carry alpha. Broken or truncated files must fail, and chunks beside
 * the pixels must draw no warning wherever they sit.
 */
#include <gtest/gtest.h>

#include "ui/picture/Picture.h"
#include "ui/picture/readers/TestImages.h"

namespace ZV::UIA {
namespace {

using namespace TestImages;

TEST(ReadPNG, ColourTypesAndAlphaDetection) {
  // Pixels are compared as 32-bit words with alpha in the top byte, then red, green and blue, so
  // grey 0x10 with the 0xFF filler reads 0xFF101010.
  struct Case {
    const char* name;
    PngParams params;
    uint32_t firstPixel, lastPixel;
    bool alphaDetected;
  };
  PngParams grey{2, 1, PNG_COLOR_TYPE_GRAY, 8, {0x10, 0xF0}};
  PngParams greyAlphaOpaque{2, 1, PNG_COLOR_TYPE_GRAY_ALPHA, 8, {0x10, 0xFF, 0x20, 0xFF}};
  PngParams greyAlpha{2, 1, PNG_COLOR_TYPE_GRAY_ALPHA, 8, {0x10, 0x80, 0x20, 0xFF}};
  PngParams rgb{2, 1, PNG_COLOR_TYPE_RGB, 8, {1, 2, 3, 4, 5, 6}};
  // The tRNS colour 4, 5, 6 matches the second pixel, which comes out with alpha 0 as 0x00040506;
  // the flag still stays false because plain RGB is not among the types scanned for translucency.
  PngParams rgbTrns = rgb;
  rgbTrns.trnsColour = true;
  rgbTrns.trnsValue.red = 4;
  rgbTrns.trnsValue.green = 5;
  rgbTrns.trnsValue.blue = 6;
  PngParams rgba{2, 1, PNG_COLOR_TYPE_RGB_ALPHA, 8, {1, 2, 3, 255, 4, 5, 6, 7}};
  // The 16-bit samples are 0x1200, 0x3400 and 0x5600; stripping keeps their high bytes, giving
  // 0xFF123456.
  PngParams rgb16{1, 1, PNG_COLOR_TYPE_RGB, 16, {0x12, 0x00, 0x34, 0x00, 0x56, 0x00}};
  PngParams palette{3, 1, PNG_COLOR_TYPE_PALETTE, 8, {0, 1, 2}, {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}}};
  PngParams paletteAlpha = palette;
  // Palette entry 2 gets alpha 0, so the third pixel reads 0x000000FF and the scan finds it
  // translucent.
  paletteAlpha.trnsAlpha = {255, 255, 0};
  // The byte 0x81 sets the first and last of eight one-bit grey pixels, and both are expected as
  // opaque white.
  PngParams grey1{8, 1, PNG_COLOR_TYPE_GRAY, 1, {0x81}};
  Case cases[] = {
      {"grey", grey, 0xFF101010, 0xFFF0F0F0, false},
      {"grey+alpha, all opaque", greyAlphaOpaque, 0xFF101010, 0xFF202020, false},
      {"grey+alpha", greyAlpha, 0x80101010, 0xFF202020, true},
      {"rgb", rgb, 0xFF010203, 0xFF040506, false},
      {"rgb with tRNS: transparency carried, flag not scanned", rgbTrns, 0xFF010203, 0x00040506, false},
      {"rgba", rgba, 0xFF010203, 0x07040506, true},
      {"16 bits stripped", rgb16, 0xFF123456, 0xFF123456, false},
      {"palette", palette, 0xFFFF0000, 0xFF0000FF, false},
      {"palette with alpha", paletteAlpha, 0xFFFF0000, 0x000000FF, true},
      {"grey 1 bit", grey1, 0xFFFFFFFF, 0xFFFFFFFF, false},
  };
  for (auto& c : cases) {
    Bytes file = writePng(c.params);
    ByteStream stream(file);
    Picture p;
    ASSERT_TRUE(p.readPNG(stream, PictureProperties::eVertical, true)) << c.name;
    EXPECT_EQ(p.getWidth(), c.params.width) << c.name;
    EXPECT_EQ(p.getPixels()[0], c.firstPixel) << c.name;
    EXPECT_EQ(p.getPixels()[c.params.width - 1], c.lastPixel) << c.name;
    EXPECT_EQ(p.getAlphaChannel(), c.alphaDetected) << c.name;
    EXPECT_FALSE(p.isClipSet());
    // The same file is read again into a picture whose flag was set beforehand, with detection
    // off; the flag must be cleared for every case.
    ByteStream again(file);
    Picture q;
    q.setAlphaChannel(true);
    ASSERT_TRUE(q.readPNG(again, PictureProperties::eVertical, false));
    EXPECT_FALSE(q.getAlphaChannel()) << c.name;
  }
}

TEST(ReadPNG, BadDataFails) {
  // This is a 4 by 4 RGB file of 48 sample bytes. The cut case drops its last 20 bytes, which
  // reaches past the 12-byte IEND chunk into the image data chunk.
  Bytes file = writePng({4, 4, PNG_COLOR_TYPE_RGB, 8, Bytes(48, 0x55)});
  struct Case { const char* name; Bytes bytes; } cases[] = {
      {"empty", {}},
      {"not a PNG", Bytes(100, 'x')},
      {"signature only", Bytes(file.begin(), file.begin() + 8)},
      {"cut in the image data", Bytes(file.begin(), file.end() - 20)},
  };
  for (auto& c : cases) {
    ByteStream stream(c.bytes);
    Picture p;
    EXPECT_FALSE(p.readPNG(stream, PictureProperties::eVertical, true)) << c.name;
  }
}

// Chunks beside the pixels are skipped unread: malformed ones, which libpng would warn about
// as it inflated or stored them, draw no warning, before the image data or after it. A text
// chunk that would inflate to megabytes costs no more than its own bytes.
TEST(ReadPNG, ChunksBesideThePixelsAreSkippedUnread) {
  // The second pixel, with samples 40, 50 and 60, is expected as 0xFF28323C once the inserted
  // chunk is passed over.
  const Bytes pixels{10, 20, 30, 40, 50, 60};
  const Bytes png = writePng({2, 1, PNG_COLOR_TYPE_RGB, 8, pixels});
  const Bytes notZlib(64, 0xA5);
  struct Case { const char* name; Bytes chunk; } cases[] = {
      {"tEXt without keyword", pngChunk("tEXt", {0, 't', 'e', 'x', 't'})},
      {"zTXt of a stream that is no zlib stream", pngChunk("zTXt", joined({'k', 0, 0}, notZlib))},
      {"zTXt inflating to 8 MiB", pngChunk("zTXt", joined({'k', 0, 0}, deflated(Bytes(size_t(8) << 20, 'z'))))},
      {"iTXt of an unknown compression method", pngChunk("iTXt", {'k', 0, 1, 9, 0, 0, 'x'})},
      {"iCCP of a stream that is no zlib stream", pngChunk("iCCP", joined({'p', 0, 0}, notZlib))},
      {"sPLT of entries cut short", pngChunk("sPLT", {'s', 0, 8, 1, 2, 3})},
      {"gAMA of zero", pngChunk("gAMA", {0, 0, 0, 0})},
      {"private chunk", pngChunk("prVt", Bytes(100, 7))},
  };
  for (const Case& c : cases) {
    for (bool afterImageData : {false, true}) {
      SCOPED_TRACE(::testing::Message() << c.name << (afterImageData ? " after" : " before") << " the image data");
      Bytes file = withPngChunk(png, c.chunk, afterImageData);
      // withPngChunk returns the PNG unchanged when it finds no IDAT or IEND, so a larger file
      // proves the chunk went in.
      ASSERT_GT(file.size(), png.size());
      ByteStream stream(file);
      Picture p;
      Picture::DecodeLimits limits;
      ASSERT_TRUE(p.readPNG(stream, PictureProperties::eVertical, true, &limits));
      EXPECT_EQ(p.getPixels()[1], 0xFF28323Cu);
      // The limits count what the reader's warning handler passes on, and a nonzero count prints
      // the first warning text.
      EXPECT_EQ(limits.warnings, 0u) << limits.firstWarning;
    }
  }
}

} // namespace
} // namespace ZV::UIA
