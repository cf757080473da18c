// Bounds on one decode: pictures whose files are small but whose pixels are many, progressive
// JPEGs of many scans, and the decoders' warnings, which never reach standard error.

#include <gtest/gtest.h>

#include "ui/picture/Picture.h"
#include "ui/picture/readers/TestImages.h"

namespace ZV::UIA {
namespace {

using namespace TestImages;

constexpr uint64_t kLimitsTestMaxPixels = 1 << 20;

// The header of an RLE true-colour TGA of the size, without its pixels.
Bytes limitsTestTgaHeader(int width, int height) {
  return {0, 0, 10, 0, 0, 0, 0, 0, 0, 0, 0, 0, uint8_t(width), uint8_t(width >> 8), uint8_t(height), uint8_t(height >> 8),
          32, 8};
}

struct OversizedCase {
  const char* name;
  Bytes file;
};

// Each file is refused from its header, before its pixels are allocated, and the limits say so;
// without limits the same size is allocated (the readers' own cap is far higher).
TEST(DecodeLimits, APictureOfMorePixelsThanTheLimitIsRefusedFromItsHeader) {
  const OversizedCase cases[] = {
      {"PNG of one colour", writePng(PngParams(4096, 4096, PNG_COLOR_TYPE_GRAY, 8, Bytes(size_t(4096) * 4096, 7)))},
      {"JPEG header", jpegClaiming(4096, 4096)},
      {"TGA header", limitsTestTgaHeader(4096, 4096)},
  };
  for (const OversizedCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_LT(c.file.size(), 64u * 1024);
    Bytes bytes = c.file;
    ByteStream stream(bytes);
    Picture picture;
    Picture::DecodeLimits limits;
    limits.maxPixels = kLimitsTestMaxPixels;
    EXPECT_FALSE(picture.readDetect(stream, PictureProperties::eVertical, true, &limits));
    EXPECT_EQ(limits.exceeded, Picture::DecodeLimits::ePixels);
    EXPECT_EQ(limits.pixels, 4096u * 4096u);
    EXPECT_EQ(picture.getCapacity(), 0u) << "pixels were allocated";
  }
  Bytes png = cases[0].file;
  ByteStream stream(png);
  Picture unbounded;
  EXPECT_TRUE(unbounded.readDetect(stream, PictureProperties::eVertical, true));
  EXPECT_EQ(unbounded.getWidth(), 4096);
}

// A progressive JPEG whose last scan is repeated: stopped at the first scan past the bound, and
// its decoder's warnings (one per repeated scan) are counted, not printed.
TEST(DecodeLimits, AProgressiveJpegIsStoppedPastTheScanLimitAndItsWarningsAreKept) {
  JpegParams params;
  params.width = params.height = 64;
  params.pixel = {90, 160, 30};
  params.progressive = true;
  Bytes const plain = writeJpeg(params);
  Bytes const manyScans = withRepeatedLastScan(plain, 200);
  ASSERT_GT(manyScans.size(), plain.size());

  ::testing::internal::CaptureStderr();
  Bytes bytes = manyScans;
  ByteStream stream(bytes);
  Picture picture;
  Picture::DecodeLimits limits;
  limits.maxScans = 100;
  EXPECT_FALSE(picture.readJPG(stream, PictureProperties::eVertical, true, &limits));
  EXPECT_EQ(limits.exceeded, Picture::DecodeLimits::eScans);
  EXPECT_GT(limits.warnings, 0u);
  EXPECT_NE(limits.firstWarning.find("progression"), std::string::npos) << limits.firstWarning;

  Bytes again = manyScans;
  ByteStream unboundedStream(again);
  Picture unbounded;
  EXPECT_TRUE(unbounded.readJPG(unboundedStream, PictureProperties::eVertical, true)) << "without limits it decodes";
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "") << "the decoder wrote to standard error";
}

} // namespace
} // namespace ZV::UIA
