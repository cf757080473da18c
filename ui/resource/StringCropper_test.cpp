#include "ui/resource/StringCropper.h"

#include <gtest/gtest.h>

#include "ui/font/testdata/TestFont.h"

namespace ZV::UIA {
namespace {

TEST(UIAStringCropper, MeasuresInTheFontsPixels) {
  TestFont::Bytes bytes = TestFont::read();
  ASSERT_FALSE(bytes.empty());
  auto font = TestFont::load(bytes, "cropper.ttf", 20);  // a 10 px, b 12 px
  // A mode-0 cropper returns the text whatever the width.
  EXPECT_EQ(StringCropper().cropString("aaaaaaaaaa", *font, 5), "aaaaaaaaaa");
  // Append: 100 px into 60 with the insert text "b": four a (40) and b (12) fit, five do not.
  const StringCropper append(ZV::GP::StringCropper::eAppend, "b");
  EXPECT_EQ(append.cropString("aaaaaaaaaa", *font, 60), "aaaab");
  EXPECT_EQ(append.cropString("aaaaa", *font, 60), "aaaaa");
  // At backing scale 2 every width doubles.
  font->setBackingScaleFactor(2.0f);
  EXPECT_EQ(append.cropString("aaaaaaaaaa", *font, 60), "ab");
}

} // namespace
} // namespace ZV::UIA
