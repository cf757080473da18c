// Only TrueType and OpenType files reach FreeType: files of its other formats, which may inflate
// to gigabytes before they are known to be unusable, load as fonts without a face.
#include "ui/font/SfntSignature.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ui/font/Font.h"
#include "ui/font/testdata/TestFont.h"

namespace ZV::UIA {
namespace {

using SfntBytes = std::vector<uint8_t>;

SfntBytes sfntText(const std::string& text) { return SfntBytes(text.begin(), text.end()); }

SfntBytes withSignature(SfntBytes font, const char (&signature)[5]) {
  if (font.size() >= 4) std::copy(signature, signature + 4, font.begin());
  return font;
}

struct SfntCase {
  const char* name;
  SfntBytes bytes;
  eSfntKind kind;
};

// A font that loads measures "ab" at 20 pixels as the test font does; one refused has no face.
TEST(SfntSignatureTest, OnlySfntFilesAreHandedToFreeType) {
  const SfntBytes ttf = TestFont::read(), otf = TestFont::readOpenType(), woff = TestFont::readWoff();
  ASSERT_FALSE(ttf.empty() || otf.empty() || woff.empty()) << "the build did not make the test fonts";
  const SfntCase cases[] = {
      {"TrueType", ttf, eSfntKind::eTrueType},
      {"TrueType signed 'true'", withSignature(ttf, "true"), eSfntKind::eTrueType},
      {"OpenType with CFF outlines", otf, eSfntKind::eOpenType},
      {"collection of a TrueType font", TestFont::collectionOf(ttf), eSfntKind::eCollection},
      {"collection of an OpenType font", TestFont::collectionOf(otf), eSfntKind::eCollection},
      // FreeType itself would load this one: the same font, wrapped.
      {"WOFF of the test font", woff, eSfntKind::eNone},
      {"WOFF2", sfntText(std::string("wOF2\0\1\0\0", 8)), eSfntKind::eNone},
      {"gzip stream", SfntBytes{0x1F, 0x8B, 0x08, 0x00, 0, 0, 0, 0, 0x00, 0x03}, eSfntKind::eNone},
      {"PCF", sfntText(std::string("\1fcp\0\0\0\0", 8)), eSfntKind::eNone},
      {"BDF", sfntText("STARTFONT 2.1\nFONT x\nSIZE 8 75 75\n"), eSfntKind::eNone},
      {"Type 1", sfntText("%!PS-AdobeFont-1.0: ZVTest 001.000\n"), eSfntKind::eNone},
      {"Type 1 in PFB segments", SfntBytes{0x80, 0x01, 0x20, 0, 0, 0, '%', '!'}, eSfntKind::eNone},
      {"empty", SfntBytes{}, eSfntKind::eNone},
      {"three bytes of a signature", SfntBytes{0, 1, 0}, eSfntKind::eNone},
  };
  for (const SfntCase& c : cases) {
    EXPECT_EQ(sfntKind(c.bytes.data(), c.bytes.size()), c.kind) << c.name;
    SfntBytes bytes = c.bytes;
    auto font = TestFont::load(bytes, std::string("sfnt-") + c.name, 20);
    const bool loads = c.kind != eSfntKind::eNone;
    EXPECT_EQ(font->getStringWidth("ab", -1), loads ? 22 : 0) << c.name;
    EXPECT_EQ(font->getCharHeight(), loads ? 20 : 10) << c.name;
  }
}

} // namespace
} // namespace ZV::UIA
