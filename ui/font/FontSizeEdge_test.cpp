// The largest font size, at its edge: a font of Font::kMaxSize pixels has its face, at every
// backing scale up to 4; one pixel larger has none, as a file that cannot be loaded, and neither
// has a scale that asks for one pixel more than 4 x Font::kMaxSize.
#include "ui/font/Font.h"

#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "ui/font/testdata/TestFont.h"

namespace ZV::UIA {
namespace {

struct FontSizeEdgeCase {
  int size;
  float scale;
  int widthOfA;  // in pixels at the scale; "a" is half an em wide, and no face measures 0
};

void PrintTo(const FontSizeEdgeCase& c, std::ostream* out) { *out << c.size << " pixels at scale " << c.scale; }

class FontSizeEdge : public ::testing::TestWithParam<FontSizeEdgeCase> {};

TEST_P(FontSizeEdge, TheSizePastTheBoundHasNoFace) {
  const FontSizeEdgeCase& c = GetParam();
  TestFont::Bytes bytes = TestFont::read();
  ASSERT_FALSE(bytes.empty()) << "the build did not make the test font";
  auto font = TestFont::load(bytes, "size-edge.ttf", c.size);
  font->setBackingScaleFactor(c.scale);
  EXPECT_EQ(font->getStringWidth("a", 1), c.widthOfA);
}

INSTANTIATE_TEST_SUITE_P(Table, FontSizeEdge,
                         ::testing::Values(FontSizeEdgeCase{128, 1.0f, 64}, FontSizeEdgeCase{129, 1.0f, 0},
                                           // The glyphs of a scale are made up to 4 x 128 pixels.
                                           FontSizeEdgeCase{128, 4.0f, 256},
                                           FontSizeEdgeCase{128, 4.0f + 1.0f / 128, 0}),
                         [](const auto& info) { return std::to_string(info.index); });

}  // namespace
}  // namespace ZV::UIA
