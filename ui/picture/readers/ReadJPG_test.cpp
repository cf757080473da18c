#include <cstdlib>
#include <fstream>
#include <string>

#include <sys/resource.h>

#include <gtest/gtest.h>

#include "ui/picture/Picture.h"
#include "ui/picture/readers/TestImages.h"

namespace ZV::UIA {
namespace {

using namespace TestImages;

struct Rgb { int r, g, b; };

// Flat images decode to nearly their colour; JPEG is lossy by a few units.
void expectNear(const Picture& p, Rgb c, const char* name, int tolerance = 3) {
  ASSERT_GT(p.getWidth(), 0) << name;
  for (int y = 0; y < p.getHeight(); ++y)
    for (int x = 0; x < p.getWidth(); ++x) {
      const uint32_t v = p.getRow(y)[x];
      ASSERT_EQ(v >> 24, 0xFFu) << name;
      ASSERT_LE(std::abs(int((v >> 16) & 0xFF) - c.r), tolerance) << name << " red " << ((v >> 16) & 0xFF);
      ASSERT_LE(std::abs(int((v >> 8) & 0xFF) - c.g), tolerance) << name << " green " << ((v >> 8) & 0xFF);
      ASSERT_LE(std::abs(int(v & 0xFF) - c.b), tolerance) << name << " blue " << (v & 0xFF);
    }
}

bool read(Bytes file, Picture& p) {
  ByteStream stream(file);
  return p.readJPG(stream, PictureProperties::eVertical, true);
}

JpegParams rgb(Bytes pixel, J_COLOR_SPACE stored, std::vector<Bytes> app2 = {}) {
  JpegParams s;
  s.pixel = std::move(pixel);
  s.stored = stored;
  s.app2 = std::move(app2);
  return s;
}

// The profile in `count` pieces of nearly equal size, numbered from 1.
std::vector<Bytes> iccPiecesOf(const Bytes& profile, int count) {
  std::vector<Bytes> pieces;
  for (int i = 0; i < count; ++i) {
    const auto from = profile.begin() + std::ptrdiff_t(profile.size() * size_t(i) / size_t(count));
    const auto to = profile.begin() + std::ptrdiff_t(profile.size() * size_t(i + 1) / size_t(count));
    pieces.push_back(iccPiece(i + 1, count, Bytes(from, to)));
  }
  return pieces;
}

// The pieces with the first repeated at their end.
std::vector<Bytes> withRepeat(std::vector<Bytes> pieces) {
  pieces.push_back(pieces.front());
  return pieces;
}

JpegParams cmyk(Bytes inks, bool adobe, std::vector<Bytes> app2 = {}) {
  JpegParams s;
  s.components = 4;
  s.input = JCS_CMYK;
  s.stored = JCS_CMYK;
  s.adobeMarker = adobe;
  // Adobe files keep inks inverted (255 = no ink).
  for (auto& v : inks) v = adobe ? uint8_t(255 - v) : v;
  s.pixel = inks;
  s.app2 = std::move(app2);
  return s;
}

TEST(ReadJPG, ColourSpacesWithoutProfiles) {
  JpegParams grey;
  grey.components = 1;
  grey.input = grey.stored = JCS_GRAYSCALE;
  grey.pixel = {90};
  struct Case { const char* name; JpegParams params; Rgb expected; } cases[] = {
      {"grey", grey, {90, 90, 90}},
      {"YCbCr", rgb({200, 100, 50}, JCS_YCbCr), {200, 100, 50}},
      {"RGB", rgb({200, 100, 50}, JCS_RGB), {200, 100, 50}},
      {"CMYK no ink", cmyk({0, 0, 0, 0}, false), {255, 255, 255}},
      {"CMYK cyan", cmyk({255, 0, 0, 0}, false), {0, 255, 255}},
      {"CMYK half black", cmyk({0, 0, 0, 128}, false), {127, 127, 127}},
      {"Adobe CMYK no ink", cmyk({0, 0, 0, 0}, true), {255, 255, 255}},
      {"Adobe CMYK yellow", cmyk({0, 0, 255, 0}, true), {255, 255, 0}},
      {"Adobe CMYK full black", cmyk({0, 0, 0, 255}, true), {0, 0, 0}},
  };
  for (auto& c : cases) {
    Picture p;
    p.setAlphaChannel(true);
    ASSERT_TRUE(read(writeJpeg(c.params), p)) << c.name;
    EXPECT_FALSE(p.getAlphaChannel());
    expectNear(p, c.expected, c.name);
  }
}

TEST(ReadJPG, EmbeddedProfiles) {
  const Bytes linear = linearRgbProfile();
  const Bytes cmykProfile = naiveCmykProfile();
  const size_t third = linear.size() / 3;
  const Bytes a(linear.begin(), linear.begin() + third), b(linear.begin() + third, linear.begin() + 2 * third),
      c(linear.begin() + 2 * third, linear.end());
  // Linear 128 is about 188 in sRGB; without colour management it stays 128.
  const Rgb managed{188, 188, 188}, plain{128, 128, 128};
  const Bytes mid{128, 128, 128};
  struct Case { const char* name; JpegParams params; Rgb expected; } cases[] = {
      {"RGB with profile", rgb(mid, JCS_RGB, {iccPiece(1, 1, linear)}), managed},
      {"YCbCr ignores its profile", rgb(mid, JCS_YCbCr, {iccPiece(1, 1, linear)}), plain},
      {"three pieces in order", rgb(mid, JCS_RGB, {iccPiece(1, 3, a), iccPiece(2, 3, b), iccPiece(3, 3, c)}), managed},
      {"three pieces out of order", rgb(mid, JCS_RGB, {iccPiece(3, 3, c), iccPiece(1, 3, a), iccPiece(2, 3, b)}), managed},
      {"pieces 1 and 3 of 3", rgb(mid, JCS_RGB, {iccPiece(1, 3, a), iccPiece(3, 3, c)}), plain},
      {"piece repeated", rgb(mid, JCS_RGB, {iccPiece(1, 2, a), iccPiece(1, 2, b), iccPiece(2, 2, c)}), plain},
      {"counts disagree", rgb(mid, JCS_RGB, {iccPiece(1, 2, a), iccPiece(2, 3, b)}), plain},
      {"sequence number 0", rgb(mid, JCS_RGB, {iccPiece(0, 1, linear)}), plain},
      {"255 pieces", rgb(mid, JCS_RGB, iccPiecesOf(linear, 255)), managed},
      {"255 pieces, one again", rgb(mid, JCS_RGB, withRepeat(iccPiecesOf(linear, 255))), plain},
      {"not an ICC marker", rgb(mid, JCS_RGB, {Bytes{'X', 'M', 'P', 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}}), plain},
      {"Adobe CMYK with profile", cmyk({255, 0, 0, 0}, true, {iccPiece(1, 1, cmykProfile)}), {0, 255, 255}},
      {"CMYK with profile", cmyk({0, 0, 0, 0}, false, {iccPiece(1, 1, cmykProfile)}), {255, 255, 255}},
  };
  for (auto& c : cases) {
    Picture p;
    ASSERT_TRUE(read(writeJpeg(c.params), p)) << c.name;
    expectNear(p, c.expected, c.name, 4);
  }
}

TEST(ReadJPG, BadProfilesAndDataFail) {
  const Bytes srgb = saveProfile(cmsCreate_sRGBProfile());
  Picture p;
  EXPECT_FALSE(read(writeJpeg(rgb({1, 2, 3}, JCS_RGB, {iccPiece(1, 1, Bytes(200, 0x5A))})), p)) << "unreadable profile";
  EXPECT_FALSE(read(writeJpeg(cmyk({0, 0, 0, 0}, true, {iccPiece(1, 1, srgb)})), p)) << "RGB profile on CMYK";
  EXPECT_FALSE(read(Bytes(300, 0x11), p));
  EXPECT_FALSE(read(Bytes{}, p));
  Bytes file = writeJpeg(rgb({10, 20, 30}, JCS_YCbCr));
  EXPECT_FALSE(read(Bytes(file.begin(), file.begin() + 40), p)) << "cut in the header";
}

// A profile's pieces are kept up to Picture::kMaxProfileBytes together, each counted with its
// header: a profile whose pieces come to exactly that is used, one a byte larger is not kept and
// the picture fails, as for a profile that cannot be read. APP2 segments that are no profile
// piece are skipped, wherever they stand.
TEST(ReadJPG, AProfileIsKeptUpToItsBound) {
  Bytes atTheBound = linearRgbProfile();
  const size_t pieces = 17;  // of a profile of about a megabyte
  atTheBound.resize(Picture::kMaxProfileBytes - pieces * 14);  // Little CMS reads up to the size in the header
  ASSERT_EQ(iccPieces(atTheBound).size(), pieces);
  Bytes pastTheBound = atTheBound;
  pastTheBound.push_back(0);
  const Bytes notAPiece{'X', 'M', 'P', 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
  auto withOthers = [&](std::vector<Bytes> pieces) {
    for (size_t i = 0; i <= pieces.size(); i += 2) pieces.insert(pieces.begin() + std::ptrdiff_t(i), notAPiece);
    return pieces;
  };
  const Bytes mid{128, 128, 128};
  Picture p;
  ASSERT_TRUE(read(writeJpeg(rgb(mid, JCS_RGB, withOthers(iccPieces(atTheBound)))), p));
  expectNear(p, {188, 188, 188}, "at the bound", 4);
  Bytes past = writeJpeg(rgb(mid, JCS_RGB, withOthers(iccPieces(pastTheBound))));
  ByteStream stream(past);
  Picture::DecodeLimits limits;
  EXPECT_FALSE(p.readJPG(stream, PictureProperties::eVertical, true, &limits)) << "past the bound";
  EXPECT_EQ(limits.firstWarning, "the colour profile is larger than the limit of 1048576 bytes");
}

// A profile has at most one piece per sequence number, so at most 255: a grey picture after a
// million and a half segments that are pieces without profile bytes decodes within a few
// megabytes, where keeping every piece would take a hundred. Not under the sanitizers, whose
// shadow memory counts as data.
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
// Data memory of the process in bytes, as the kernel bounds it (VmData).
size_t dataBytes() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmData:", 0) == 0) return size_t(std::stoull(line.substr(7))) * 1024;
  return 0;
}

// Ends the process: 0 when the file decodes with at most 16 MiB of data more than it has now.
[[noreturn]] void decodeWithin16MiBMoreData(Bytes& file) {
  ByteStream stream(file);
  const size_t before = dataBytes();
  const rlimit data{before + (16u << 20), before + (16u << 20)};
  if (before == 0 || ::setrlimit(RLIMIT_DATA, &data) != 0) std::_Exit(2);
  Picture p;
  std::_Exit(p.readJPG(stream, PictureProperties::eVertical, true) ? 0 : 1);
}

TEST(ReadJPG, ProfilePiecesAreKeptOncePerSequenceNumber) {
  JpegParams grey;
  grey.components = 1;
  grey.input = grey.stored = JCS_GRAYSCALE;
  grey.pixel = {90};
  Bytes file = withEmptyProfilePieces(writeJpeg(grey), 1'500'000);
  EXPECT_EXIT(decodeWithin16MiBMoreData(file), ::testing::ExitedWithCode(0), "");
}
#endif

// Profiles whose transform could cost without bound count as unreadable: a D2B0 pipeline of
// many stages (a few stages of its kind too), and a table claimed far larger than the profile,
// which Little CMS would allocate before finding it missing.
TEST(ReadJPG, ProfilesOfUnboundedCostFail) {
  struct Case { const char* name; JpegParams params; const char* warning; } cases[] = {
      {"D2B0 of 2 stages", rgb({128, 128, 128}, JCS_RGB, iccPieces(linearRgbProfileWithStages(2))), "multi-process"},
      {"D2B0 of 2,000 stages", rgb({128, 128, 128}, JCS_RGB, iccPieces(linearRgbProfileWithStages(2000))),
       "multi-process"},
      {"table claimed of 95^4 x 3 entries", cmyk({0, 0, 0, 0}, true, iccPieces(cmykProfileClaimingTable(95))),
       "needs more memory than the limit"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes file = writeJpeg(c.params);
    ByteStream stream(file);
    Picture p;
    Picture::DecodeLimits limits;
    EXPECT_FALSE(p.readJPG(stream, PictureProperties::eVertical, true, &limits));
    EXPECT_NE(limits.firstWarning.find(c.warning), std::string::npos) << limits.firstWarning;
  }
}

// Arithmetic coding is refused with a warning, sequential or progressive; the same pictures in
// Huffman coding decode.
TEST(ReadJPG, ArithmeticCodingIsRefused) {
  for (bool progressive : {false, true}) {
    SCOPED_TRACE(progressive ? "progressive" : "sequential");
    JpegParams params = rgb({200, 100, 50}, JCS_YCbCr);
    params.progressive = progressive;
    Picture huffman;
    ASSERT_TRUE(read(writeJpeg(params), huffman));
    expectNear(huffman, {200, 100, 50}, "Huffman");

    params.arithmetic = true;
    Bytes file = writeJpeg(params);
    ByteStream stream(file);
    Picture p;
    Picture::DecodeLimits limits;
    EXPECT_FALSE(p.readJPG(stream, PictureProperties::eVertical, true, &limits));
    EXPECT_EQ(limits.firstWarning, "arithmetic coding is not supported");
    EXPECT_EQ(p.getCapacity(), 0u) << "pixels were allocated";
  }
}

TEST(ReadJPG, DataCutInTheScanEndsTheDecode) {
  JpegParams params = rgb({10, 200, 30}, JCS_YCbCr);
  params.width = 64;
  params.height = 64;
  params.pattern = true;
  Bytes file = writeJpeg(params);
  Bytes cut(file.begin(), file.begin() + file.size() * 2 / 3);
  Picture p;
  ASSERT_TRUE(read(cut, p));
  EXPECT_EQ(p.getWidth(), 64);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) ASSERT_EQ(p.getRow(y)[x] >> 24, 0xFFu);
}

} // namespace
} // namespace ZV::UIA
