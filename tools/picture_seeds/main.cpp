// Seed corpora for the fuzz targets, made with the real encoders: usage
// zv_picture_seeds CORPUS_ROOT writes CORPUS_ROOT/ReadPNG_fuzz, ReadJPG_fuzz and ReadTGA_fuzz.
#include <cstdio>
#include <fstream>
#include <string>

#include <boost/filesystem/operations.hpp>

#include "ui/picture/readers/TestImages.h"

using namespace ZV::UIA::TestImages;

namespace {

// Creates the directory first so that the output file can be opened; the stream is a temporary
// that is written and closed in the same statement.
void save(const std::string& dir, const std::string& name, const Bytes& bytes) {
  boost::filesystem::create_directories(dir);
  std::ofstream(dir + "/" + name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

} // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s CORPUS_ROOT\n", argv[0]);
    return 2;
  }
  const std::string root = argv[1];
  const std::string png = root + "/ReadPNG_fuzz", jpg = root + "/ReadJPG_fuzz", tga = root + "/ReadTGA_fuzz";

  // 3 by 2 pixels with three 8-bit channels need 18 bytes.
  save(png, "rgb", writePng({3, 2, PNG_COLOR_TYPE_RGB, 8, Bytes(18, 0x40)}));
  // 2 by 2 pixels with four 16-bit channels need 2 × 2 × 4 × 2 = 32 bytes.
  save(png, "rgba16", writePng({2, 2, PNG_COLOR_TYPE_RGB_ALPHA, 16, Bytes(32, 0x80)}));
  // At 1 bit per pixel an 8-pixel row fits in one byte, so two rows need two bytes.
  save(png, "grey1", writePng({8, 2, PNG_COLOR_TYPE_GRAY, 1, {0x81, 0x7E}}));
  // Two pixels of grey plus alpha at 8 bits make four bytes.
  save(png, "greyalpha", writePng({2, 1, PNG_COLOR_TYPE_GRAY_ALPHA, 8, {1, 2, 3, 4}}));
  // Three 8-bit pixels index the three palette colours, and trnsAlpha below gives one alpha per
  // palette entry.
  PngParams palette{3, 1, PNG_COLOR_TYPE_PALETTE, 8, {0, 1, 2}, {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}}};
  palette.trnsAlpha = {255, 0, 128};
  save(png, "palette", writePng(palette));
  // Chunks beside the pixels, before the image data and after it.
  const Bytes rgb = writePng({3, 2, PNG_COLOR_TYPE_RGB, 8, Bytes(18, 0x40)});
  // The inner call uses the default placement and the outer passes true, so the two chunks land in
  // the two places the comment above names.
  save(png, "text", withPngChunk(withPngChunk(rgb, pngChunk("tEXt", {'T', 'i', 't', 'l', 'e', 0, 'x'})),
                                  pngChunk("iTXt", {'k', 0, 0, 0, 0, 0, 't'}), true));
  // A 4096-byte run is deflated, so the chunk carries compressed text behind its keyword bytes.
  save(png, "ztxt", withPngChunk(rgb, pngChunk("zTXt", joined({'k', 0, 0}, deflated(Bytes(4096, 'z'))))));
  save(png, "iccp", withPngChunk(rgb, pngChunk("iCCP", joined({'p', 0, 0}, deflated(linearRgbProfile())))));
  save(png, "splt", withPngChunk(rgb, pngChunk("sPLT", {'s', 0, 8, 1, 2, 3, 4, 0, 9})));
  save(png, "private", withPngChunk(withPngChunk(rgb, pngChunk("prVt", Bytes(16, 7))), pngChunk("zzZz", Bytes(8, 1)), true));

  // Every image from this helper is 12 by 9 at quality 75 with the pattern on; only the channels,
  // colour spaces, pixel and APP2 pieces change.
  auto jpeg = [](int components, J_COLOR_SPACE input, J_COLOR_SPACE stored, Bytes pixel, std::vector<Bytes> app2 = {}) {
    JpegParams s;
    s.width = 12;
    s.height = 9;
    s.components = components;
    s.input = input;
    s.stored = stored;
    s.pixel = std::move(pixel);
    s.app2 = std::move(app2);
    s.pattern = true;
    s.quality = 75;
    return writeJpeg(s);
  };
  const Bytes linear = linearRgbProfile();
  // The profile is cut in two at its middle, and the halves are sent below as pieces 1 and 2 of 2.
  const Bytes half(linear.begin(), linear.begin() + linear.size() / 2), rest(linear.begin() + linear.size() / 2, linear.end());
  save(jpg, "grey", jpeg(1, JCS_GRAYSCALE, JCS_GRAYSCALE, {90}));
  save(jpg, "ycbcr", jpeg(3, JCS_RGB, JCS_YCbCr, {200, 100, 50}));
  save(jpg, "rgb-icc", jpeg(3, JCS_RGB, JCS_RGB, {128, 128, 128}, {iccPiece(1, 2, half), iccPiece(2, 2, rest)}));
  save(jpg, "cmyk-adobe-icc", jpeg(4, JCS_CMYK, JCS_CMYK, {10, 20, 30, 40}, {iccPiece(1, 1, naiveCmykProfile())}));
  save(jpg, "rgb-icc-v4-stages", jpeg(3, JCS_RGB, JCS_RGB, {128, 128, 128}, iccPieces(linearRgbProfileWithStages(3))));
  save(jpg, "ycck-icc", jpeg(4, JCS_CMYK, JCS_YCCK, {10, 20, 30, 40}, {iccPiece(1, 1, naiveCmykProfile())}));
  // The false pass saves only the progressive file; the true pass saves both the arithmetic
  // progressive and the arithmetic baseline file.
  for (bool arithmetic : {false, true}) {
    JpegParams params;
    params.width = 24;
    params.height = 16;
    params.pixel = {200, 100, 50};
    params.pattern = true;
    params.quality = 75;
    params.arithmetic = arithmetic;
    params.progressive = true;
    // The last scan is repeated with a count of 2 before saving.
    save(jpg, arithmetic ? "arithmetic-progressive" : "progressive", withRepeatedLastScan(writeJpeg(params), 2));
    // Reset before the baseline save, which otherwise would inherit progressive from the save
    // above.
    params.progressive = false;
    if (arithmetic) save(jpg, "arithmetic", writeJpeg(params));
  }
  // Left at the default size and quality, unlike the helper's images, and with the Adobe marker
  // turned off.
  JpegParams plainCmyk;
  plainCmyk.components = 4;
  plainCmyk.input = plainCmyk.stored = JCS_CMYK;
  plainCmyk.adobeMarker = false;
  plainCmyk.pixel = {1, 2, 3, 4};
  save(jpg, "cmyk", writeJpeg(plainCmyk));

  const Bytes header32{0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 2, 0, 32, 0x20};
  // The header is followed by 16 bytes of 0x7F.
  Bytes raw32 = header32;
  raw32.insert(raw32.end(), 16, 0x7F);
  save(tga, "raw32", raw32);
  save(tga, "rle32", Bytes{0, 0, 10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 4, 0, 1, 0, 32, 0, 0x81, 1, 2, 3, 4, 0x01, 5, 6, 7, 8, 9, 10, 11, 12});
  save(tga, "raw24", Bytes{0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 2, 0, 24, 0, 1, 2, 3, 4, 5, 6});
  // Colour map present (type 2 skips it), image ID, runs of one pixel and of 128.
  save(tga, "colour-map", Bytes{2, 1, 2, 0, 0, 3, 0, 24, 0, 0, 0, 0, 1, 0, 1, 0, 32, 0x20, 'i', 'd', 1, 2, 3, 4, 5, 6, 7, 8, 9, 9, 9, 9, 9});
  Bytes longRuns{0, 0, 10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 0, 32, 0x20, 0xFF, 1, 2, 3, 4, 0x80, 5, 6, 7, 8};
  // One more byte, then 512 bytes of 0x33, follow the bytes above.
  longRuns.insert(longRuns.end(), {0x7F});
  longRuns.insert(longRuns.end(), 512, 0x33);
  save(tga, "rle32-runs", longRuns);
  save(tga, "raw16", Bytes{2, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 1, 0, 16, 0x20, 'i', 'd', 0x1F, 0x7C, 0, 0});
  return 0;
}
