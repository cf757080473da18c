/*
 * Checks the TGA reader on files built byte by byte. It covers uncompressed and run-length data at
 * 16, 24 and 32 bits, bottom-up flipping, ID skipping and big-endian streams. It also checks that
 * bad headers are refused before any pixel memory is taken, that short data fails, and that format
 * detection starts from the stream's current position.
 */
#include <gtest/gtest.h>

#include "ui/picture/Picture.h"
#include "ui/picture/readers/TestImages.h"

namespace ZV::UIA {
namespace {

using TestImages::ByteStream;
using TestImages::Bytes;

// Builds the 18-byte header with no colour map and zero origins, with width and height
// little-endian; descriptor bit 0x20 marks top-down rows, which the reader leaves unflipped.
Bytes header(uint8_t type, uint16_t w, uint16_t h, uint8_t depth, uint8_t descriptor, uint8_t idLength = 0) {
  return {idLength, 0, type, 0, 0, 0, 0, 0, 0, 0, 0, 0, uint8_t(w), uint8_t(w >> 8), uint8_t(h), uint8_t(h >> 8), depth, descriptor};
}

Bytes operator+(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST(ReadTGA, Formats) {
  struct Case {
    const char* name;
    Bytes file;
    std::vector<uint32_t> pixels;  // top-down
    bool alpha;
    ZV::GP::Endian::eByteOrder order = ZV::GP::Endian::eLittleEndian;
  };
  // Run packet 0x83 repeats its one pixel (0x83 & 0x7F) + 1 = 4 times, and the following 0x00 is a
  // raw packet of one pixel. In the cut case, 0x85 claims 6 pixels but the count left caps it at
  // 2. The 16-bit word 0x7C1F has red and blue at 31, each shifted to 0xF8, giving 0xFFF800F8.
  Case cases[] = {
      {"32 bits top-down", header(2, 2, 1, 32, 0x20) + Bytes{1, 2, 3, 255, 4, 5, 6, 255}, {0xFF030201, 0xFF060504}, false},
      {"32 bits bottom-up is flipped", header(2, 1, 2, 32, 0) + Bytes{1, 2, 3, 255, 4, 5, 6, 128}, {0x80060504, 0xFF030201}, true},
      {"run packet 0x83 fills four pixels", header(10, 5, 1, 32, 0x20) + Bytes{0x83, 9, 8, 7, 255, 0x00, 1, 1, 1, 1},
       {0xFF070809, 0xFF070809, 0xFF070809, 0xFF070809, 0x01010101}, true},
      {"packet cut at the last pixel", header(10, 2, 1, 32, 0x20) + Bytes{0x85, 9, 8, 7, 255}, {0xFF070809, 0xFF070809}, false},
      {"24 bits", header(2, 2, 1, 24, 0x20) + Bytes{1, 2, 3, 4, 5, 6}, {0xFF030201, 0xFF060504}, false},
      {"16 bits, 0 is transparent", header(2, 2, 1, 16, 0x20) + Bytes{0x1F, 0x7C, 0, 0}, {0xFFF800F8, 0}, true},
      {"image ID skipped", header(2, 1, 1, 24, 0x20, 3) + Bytes{'a', 'b', 'c', 1, 2, 3}, {0xFF030201}, false},
      {"big-endian stream swaps header and pixels", Bytes{0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 32, 0x20, 1, 2, 3, 4},
       {0x01020304}, true, ZV::GP::Endian::eBigEndian},
  };
  for (auto& c : cases) {
    // In the big-endian case the width and height bytes 0, 1 read as 1, and the pixel bytes 1, 2,
    // 3, 4 become 0x01020304, whose top byte of 1 counts as translucent.
    ByteStream stream(c.file, c.order);
    Picture p;
    ASSERT_TRUE(p.readTGA(stream, PictureProperties::eVertical, true)) << c.name;
    ASSERT_EQ(size_t(p.getWidth()) * size_t(p.getHeight()), c.pixels.size()) << c.name;
    for (size_t i = 0; i < c.pixels.size(); ++i) EXPECT_EQ(p.getPixels()[i], c.pixels[i]) << c.name << " pixel " << i;
    EXPECT_EQ(p.getAlphaChannel(), c.alpha) << c.name;
  }
}

// The short-data cases pass the header check. They give 60 of 64 bytes for 4 by 4 at 32 bits, 10
// of 48 at 24 bits, a run packet of 2 with the next packet missing, and a raw packet of 6 pixels
// with only one given.
TEST(ReadTGA, HostileHeadersAndShortData) {
  // headerBad: refused before anything is allocated.
  struct Case { const char* name; Bytes file; bool headerBad; } cases[] = {
      {"short header", Bytes{0, 0, 2, 0, 0}, true},
      {"colour-mapped type", header(1, 2, 2, 32, 0) + Bytes(16, 0), true},
      {"depth 8", header(2, 2, 2, 8, 0) + Bytes(16, 0), true},
      {"zero width", header(2, 0, 2, 32, 0), true},
      {"huge size, no data", header(2, 65535, 65535, 32, 0), true},
      {"ID longer than the file", header(2, 1, 1, 24, 0, 200) + Bytes{1, 2, 3}, true},
      {"pixels missing", header(2, 4, 4, 32, 0) + Bytes(60, 1), false},
      {"24-bit pixels missing", header(2, 4, 4, 24, 0) + Bytes(10, 1), false},
      {"run packets missing", header(10, 8, 1, 32, 0) + Bytes{0x81, 1, 2, 3, 4}, false},
      {"raw packet cut", header(10, 8, 1, 32, 0) + Bytes{0x05, 1, 2, 3, 4}, false},
  };
  for (auto& c : cases) {
    ByteStream stream(c.file);
    Picture p;
    EXPECT_FALSE(p.readTGA(stream, PictureProperties::eVertical, true)) << c.name;
    if (c.headerBad) {
      // Zero capacity shows that the reader returned before the picture took memory.
      EXPECT_EQ(p.getCapacity(), 0u) << c.name;
    }
  }
}

TEST(ReadDetect, ReadsTheKindItsFirstBytesNameFromTheStartPosition) {
  Bytes tga = Bytes{9, 9, 9, 9, 9} + header(2, 1, 1, 24, 0x20) + Bytes{1, 2, 3};
  ByteStream stream(tga);
  // Five junk bytes come before the TGA, and the seek to 5 makes detection start at its header.
  stream.getStorage()->seek(5, ZV::GP::IStorage::eSeekBegin);
  Picture p;
  ASSERT_TRUE(p.readDetect(stream, PictureProperties::eVertical, true));
  EXPECT_EQ(p.getPixels()[0], 0xFF030201u);

  Bytes png = TestImages::writePng({1, 1, PNG_COLOR_TYPE_RGB, 8, {7, 8, 9}});
  ByteStream pngStream(png);
  ASSERT_TRUE(p.readDetect(pngStream, PictureProperties::eVertical, true));
  EXPECT_EQ(p.getPixels()[0], 0xFF070809u);

  Bytes junk(64, 0x42);
  ByteStream junkStream(junk);
  EXPECT_FALSE(p.readDetect(junkStream, PictureProperties::eVertical, true));
}

} // namespace
} // namespace ZV::UIA
