/*
 * Exercises the resource container through a running library whose working directory is a
 * temporary folder holding a "skin" folder. Each test writes its files with m_root, and the
 * fixture registers one compiled-in style sheet and starts the library. Messages sent to the
 * library's sinks are captured, so tests can assert exact report texts. Tests cover where
 * resources are looked up, the refusal of names that leave their folder, HiDPI picture lookup and
 * scaling, picture and font caching, and picture handles that outlive the library. The container
 * is reached only between Lib::init and Lib::deInit, since get() is null outside that span.
 */
#include "zwl/resource/ManagerContainer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "commons/compiled_resources/compiled_resources.h"
#include "gp/storage/IStorage.h"
#include "gp/stream/Stream.h"
#include "ui/font/Font.h"
#include "ui/font/testdata/TestFont.h"
#include "ui/picture/Picture.h"
#include "zwl/Core/Lib.h"
#include "zwl/draw/BackgroundDrawingCanvas.h"
#include "zwl/resource/testsupport/TestPictures.h"
#include "zwl/resource/testsupport/TestSkin.h"

namespace ZV::ZWL {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::StartsWith;

// Reads the stream's storage in 256-byte chunks and appends each chunk until a read returns zero.
// The whole resource ends up in one string for exact comparison.
std::string readAll(GP::Stream& stream) {
  std::string text;
  char buffer[256];
  while (unsigned long got = stream.getStorage()->read(buffer, sizeof buffer)) text.append(buffer, got);
  return text;
}

unsigned char const kCompiledSheet[] = "Label { foreground-color: #ff0000; }";

// A library started with the given skin search, in a working directory of its own that holds a
// "skin" folder; the test program lies in no bundle, so that folder is the one searched.
class ManagerContainerTest : public ::testing::Test {
protected:
  // Files are written and the skin search is set before Lib::init. The container decides the
  // location at its first lookup, so the setting must be in place before any test asks for a
  // resource.
  explicit ManagerContainerTest(bool searchSkin = true) : m_cwd(m_root.path()) {
    m_root.write("skin/stylesheets/main.css", "Bar { spacing: 2; }");
    // Lies beside the skin folder, not in it; the escaping names in the refusal test aim at it.
    m_root.write("secret.css", "not for sheets");
    zv::compiled_resources::register_resource_data(zv::symbol("compiled-only.css"),
                                                   zv::array_ref<unsigned char const>(kCompiledSheet, sizeof kCompiledSheet - 1));
    Lib::setSearchSkinDirectory(searchSkin);
    Lib::init();
  }
  // The search flag is library-wide, so it is turned off again to keep it from reaching the next
  // test.
  ~ManagerContainerTest() override {
    Lib::deInit();
    Lib::setSearchSkinDirectory(false);
  }

  // Dereferences get() unchecked, so it must not be called after a test has stopped the library.
  ManagerContainer& container() { return *ManagerContainer::get(); }
  // Builds the absolute path that miss reports quote for a file in the skin.
  std::string skinPath(std::string const& relative) const { return (m_root.path() / "skin" / relative).string(); }

  // Declared before m_cwd because m_cwd's initializer reads m_root.path(). Members are destroyed
  // in reverse order, so m_cwd goes before the folder it points into.
  TestSkin::TempFolder m_root;
  TestSkin::WorkingDirectory m_cwd;
  TestSkin::CapturedMessages m_sinks;
};

TEST_F(ManagerContainerTest, WithTheSearchOnTheWorkingDirectorysSkinIsUsedAlone) {
  auto stream = container().getResourceStream("main.css", ManagerContainer::eStyleSheet, true);
  ASSERT_TRUE(stream);
  EXPECT_EQ(readAll(*stream), "Bar { spacing: 2; }");
  EXPECT_EQ(container().getResourceLocation(), ManagerContainer::eSkinFolder);
  EXPECT_EQ(container().getSkinPath(), m_root.path() / "skin");

  // A miss in the skin is final: the compiled resource of the same name is not tried.
  EXPECT_FALSE(container().getResourceStream("compiled-only.css", ManagerContainer::eStyleSheet, true));
  // A miss report names the full path the lookup tried in the skin, here under its stylesheets
  // folder.
  EXPECT_THAT(m_sinks.messages(), ElementsAre("ZWL::ManagerContainer::getResourceStream - can't find resource: " +
                                              skinPath("stylesheets/compiled-only.css")));
  m_sinks.clear();
  // With report false a miss is silent, so the sinks stay empty after the clear.
  EXPECT_FALSE(container().getResourceStream("missing.png", ManagerContainer::ePicture, false));
  EXPECT_THAT(m_sinks.messages(), IsEmpty()) << "a miss not to be reported is not";
}

TEST_F(ManagerContainerTest, TheLocationIsDecidedOnceAtTheFirstLookup) {
  ASSERT_TRUE(container().getResourceStream("main.css", ManagerContainer::eStyleSheet, true));
  // Turning the search off after the first lookup has no effect; the location stays eSkinFolder.
  Lib::setSearchSkinDirectory(false);
  EXPECT_TRUE(container().getResourceStream("main.css", ManagerContainer::eStyleSheet, true));
  EXPECT_EQ(container().getResourceLocation(), ManagerContainer::eSkinFolder);
}

TEST_F(ManagerContainerTest, NamesThatWouldLeaveTheSkinAreRefusedAndReported) {
  // Covers a relative climb, an absolute path to the same file, a climb hidden behind a
  // sub-folder, and an empty name. Each must give exactly one refusal report.
  const std::string names[] = {"../../secret.css", (m_root.path() / "secret.css").string(), "x/../../../secret.css", ""};
  for (std::string const& name : names) {
    SCOPED_TRACE(name);
    m_sinks.clear();
    EXPECT_FALSE(container().getResourceStream(name, ManagerContainer::eStyleSheet, true));
    ASSERT_EQ(m_sinks.messages().size(), 1u);
    EXPECT_THAT(m_sinks.messages()[0], StartsWith("ZWL::ManagerContainer::getResourceStream - refused "));
  }
  // The same holds for the names of pictures and fonts that a sheet gives.
  EXPECT_EQ(container().getImage("../../secret.css", {}).resolve(1.0f), nullptr);
  EXPECT_EQ(container().getFont({"../secret.css", 0, 12, 0, UIA::getSystemFontEngine().handle()}), nullptr);
}

class ManagerContainerWithoutSkinSearch : public ManagerContainerTest {
protected:
  // Passes false so the library starts with the skin search off.
  ManagerContainerWithoutSkinSearch() : ManagerContainerTest(false) {}
};

TEST_F(ManagerContainerWithoutSkinSearch, TheSkinFolderIsIgnoredAndTheLinkedResourcesAnswer) {
  auto stream = container().getResourceStream("compiled-only.css", ManagerContainer::eStyleSheet, true);
  ASSERT_TRUE(stream);
  EXPECT_EQ(readAll(*stream), reinterpret_cast<char const*>(kCompiledSheet));
  // With the search off, the location is eBundle even though no bundle exists. The skin's main.css
  // is then out of reach.
  EXPECT_EQ(container().getResourceLocation(), ManagerContainer::eBundle);
  // This program lies in no bundle, so nothing is looked for in one and only the linked
  // resources report their miss.
  EXPECT_FALSE(container().getResourceStream("main.css", ManagerContainer::eStyleSheet, true));
  EXPECT_THAT(m_sinks.messages(),
              ElementsAre("ZWL::ManagerContainer::getStreamFromGPResources - can't load linked resource main.css"));
}

// Sets a fixed top border and vertical resizing, so tests can check that borders are kept and
// scaled.
UIA::PictureProperties bordered(int32_t top) {
  UIA::PictureProperties properties;
  properties.setFixedTop(top);
  properties.setVertResizable(true);
  return properties;
}

TEST_F(ManagerContainerTest, AtScaleTwoTheDoubleResolutionFileComesFirstWithItsBordersScaled) {
  m_root.write("skin/pictures/knob.png", TestPictures::solidPng(2, 2, 0xFF0000FF));
  // The @2x file has a different size and pixel value from the plain one, so the assertions show
  // which file was read.
  m_root.write("skin/pictures/knob@2x.png", TestPictures::solidPng(4, 4, 0xFF00FF00));
  LazyPicture knob = container().getImage("knob.png", bordered(1));
  UIA::Picture const* doubled = knob.resolve(2.0f);
  ASSERT_NE(doubled, nullptr);
  EXPECT_EQ(doubled->getWidth(), 4);
  EXPECT_EQ(doubled->getRow(3)[3], 0xFF00FF00u);
  // Borders given for the plain size are doubled for the @2x picture: 1 becomes 2.
  EXPECT_EQ(doubled->getFixedTop(), 2);
  EXPECT_TRUE(doubled->isVertResizable());
  UIA::Picture const* unit = knob.resolve(1.0f);
  ASSERT_NE(unit, nullptr);
  EXPECT_EQ(unit->getRow(0)[0], 0xFF0000FFu);
  EXPECT_EQ(unit->getFixedTop(), 1);
  EXPECT_THAT(m_sinks.messages(), IsEmpty());
}

// The double-resolution name is made from the sheet's name when a picture is drawn: a link by
// that name out of the skin is refused there too, and the plain picture is scaled instead.
TEST_F(ManagerContainerTest, ADoubleResolutionLinkOutOfTheSkinIsRefusedAtTheLookup) {
  m_root.write("skin/pictures/knob.png", TestPictures::solidPng(2, 2, 0xFF0000FF));
  m_root.write("outside.png", TestPictures::solidPng(4, 4, 0xFF00FF00));
  // The @2x name exists in the skin but is a link to a file outside it, so following it would
  // leave the folder.
  boost::filesystem::create_symlink(m_root.path() / "outside.png", m_root.path() / "skin/pictures/knob@2x.png");
  LazyPicture knob = container().getImage("knob.png", {});
  UIA::Picture const* doubled = knob.resolve(2.0f);
  ASSERT_NE(doubled, nullptr);
  // Pixel (3,3) holds the plain picture's value, which shows the 2x2 plain file was scaled up
  // instead of the linked 4x4 file being read.
  EXPECT_EQ(doubled->getRow(3)[3], 0xFF0000FFu) << "the picture outside the skin was read";
  EXPECT_THAT(m_sinks.messages(), IsEmpty()) << "misses and refusals at scale 2 are not reported";
  // Asked for directly with report set, the same name is refused and reported.
  EXPECT_FALSE(container().getResourceStream("knob@2x.png", ManagerContainer::ePicture, true));
  EXPECT_THAT(m_sinks.messages(), ElementsAre("ZWL::ManagerContainer::getResourceStream - refused resource name leaves "
                                              "its folder: \"knob@2x.png\""));
}

TEST_F(ManagerContainerTest, WithoutADoubleResolutionFileThePlainOneIsScaledByNearestNeighbour) {
  m_root.write("skin/pictures/knob.png", TestPictures::png({{0xFF000001, 0xFF000002}, {0xFF000003, 0xFF000004}}));
  LazyPicture knob = container().getImage("knob.png", bordered(1));
  UIA::Picture const* doubled = knob.resolve(2.0f);
  ASSERT_NE(doubled, nullptr);
  ASSERT_EQ(doubled->getWidth(), 4);
  // Nearest neighbour at scale 2 maps target (x,y) to source (x/2,y/2). Target (1,1) reads source
  // (0,0), the first value, and target row 2, column 3 reads source (1,1), the fourth value.
  EXPECT_EQ(doubled->getRow(1)[1], 0xFF000001u);
  EXPECT_EQ(doubled->getRow(2)[3], 0xFF000004u);
  EXPECT_EQ(doubled->getFixedTop(), 2);
  // The plain file was loaded with its borders as written, and stays in the handle.
  UIA::Picture const* unit = knob.resolve(1.0f);
  ASSERT_NE(unit, nullptr);
  EXPECT_EQ(unit->getFixedTop(), 1);
  // A second resolve at the same scale returns the picture the handle already holds.
  EXPECT_EQ(knob.resolve(2.0f), doubled);
  EXPECT_THAT(m_sinks.messages(), IsEmpty()) << "the missing @2x file is not reported";
}

TEST_F(ManagerContainerTest, EqualUrlsAndPropertiesShareOnePictureOtherPropertiesMakeAnother) {
  m_root.write("skin/pictures/panel.png", TestPictures::solidPng(3, 3, 0xFF112233));
  UIA::Picture const* first = container().getImage("panel.png", bordered(1)).resolve(1.0f);
  UIA::Picture const* same = container().getImage("panel.png", bordered(1)).resolve(1.0f);
  // Another fixed top makes another cache key, so another picture.
  UIA::Picture const* other = container().getImage("panel.png", bordered(2)).resolve(1.0f);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first, same);
  ASSERT_NE(other, nullptr);
  EXPECT_NE(first, other);
  EXPECT_EQ(other->getFixedTop(), 2);
  // The alpha flag takes no part in the key.
  UIA::PictureProperties alpha = bordered(1);
  alpha.setAlphaChannel(true);
  EXPECT_EQ(container().getImage("panel.png", alpha).resolve(1.0f), first);
}

TEST_F(ManagerContainerTest, AMissingPictureIsReportedOnlyAtUnitScaleAndAnUndecodableOneIsNotKept) {
  // At scale 2 the missing @2x name stays silent. Only the plain name's miss is reported, once.
  EXPECT_EQ(container().getImage("none.png", {}).resolve(2.0f), nullptr);
  EXPECT_THAT(m_sinks.messages(),
              ElementsAre("ZWL::ManagerContainer::getResourceStream - can't find resource: " + skinPath("pictures/none.png")));

  // A valid PNG signature followed by junk, so decoding fails after the file was found.
  m_root.write("skin/pictures/broken.png", std::string("\x89PNG\r\n\x1a\n and then nothing"));
  LazyPicture broken = container().getImage("broken.png", {});
  EXPECT_EQ(broken.resolve(1.0f), nullptr);
  // Rewriting the file gives it a new version, and a failed decode is tried again once the file
  // has changed.
  m_root.write("skin/pictures/broken.png", TestPictures::solidPng(1, 1, 0xFFFFFFFF));
  EXPECT_NE(broken.resolve(1.0f), nullptr) << "the failed read was not cached";
}

TEST_F(ManagerContainerTest, AMissingFontFileGivesNoFontAndIsReportedAtEveryAttempt) {
  const UIA::Font::CreateData missing{"missing.ttf", 0, 12, 0, UIA::getSystemFontEngine().handle()};
  // A missing font file is not cached, so each call looks it up again and reports again.
  EXPECT_EQ(container().getFont(missing), nullptr);
  EXPECT_EQ(container().getFont(missing), nullptr);
  const std::string report = "ZWL::ManagerContainer::getResourceStream - can't find resource: " + skinPath("fonts/missing.ttf");
  EXPECT_THAT(m_sinks.messages(), ElementsAre(report, report));
}

TEST_F(ManagerContainerTest, AFontFileInTheSkinIsLoadedOnceAndKept) {
  const auto bytes = UIA::TestFont::read();
  ASSERT_FALSE(bytes.empty()) << "the build did not make the test font";
  m_root.write("skin/fonts/test.ttf", bytes);
  const UIA::Font::CreateData data{"test.ttf", 0, 20, 0, UIA::getSystemFontEngine().handle()};
  UIA::Font const* font = container().getFont(data);
  ASSERT_NE(font, nullptr);
  // The width depends on the test font's metrics at size 20. It shows the font came from the
  // skin's file rather than the default.
  EXPECT_EQ(font->getStringWidth("ab", 2), 22);
  EXPECT_EQ(container().getFont(data), font);
  // The engine does not order the cache: the same description with another engine is the
  // same entry.
  UIA::Font::CreateData otherEngine = data;
  // tCompareFontCreateData ignores the engine, so a null engine still matches the cached entry.
  otherEngine.engine = nullptr;
  EXPECT_EQ(container().getFont(otherEngine), font);
}

TEST_F(ManagerContainerTest, TheDefaultFontDescriptionIsTheBuiltInFontAtTwelve) {
  UIA::Font::CreateData const& data = ManagerContainer::getDefaultFontData();
  EXPECT_EQ(data.name, "");
  EXPECT_EQ(data.resourceId, 1);
  EXPECT_EQ(data.size, 12);
  EXPECT_EQ(data.style, 0u);
  EXPECT_EQ(data.engine, UIA::getSystemFontEngine().handle());
  // The description is built once, so every call returns the same object.
  EXPECT_EQ(&ManagerContainer::getDefaultFontData(), &data);
}

TEST_F(ManagerContainerTest, APictureHandleThatOutlivesTheLibraryResolvesToNothing) {
  m_root.write("skin/pictures/knob.png", TestPictures::solidPng(2, 2, 0xFF0000FF));
  LazyPicture loaded = container().getImage("knob.png", {});
  ASSERT_NE(loaded.resolve(1.0f), nullptr);
  LazyPicture unresolved = container().getImage("knob.png", {});
  // Stopping the library destroys the container, which releases the self pointer the loaders hold
  // weakly.
  Lib::deInit();
  EXPECT_EQ(unresolved.resolve(1.0f), nullptr);
  // A picture resolved before the container went stays held by its handle.
  EXPECT_NE(loaded.resolve(1.0f), nullptr) << "pictures already in a handle stay with it";
  EXPECT_EQ(ManagerContainer::get(), nullptr);
}

} // namespace
} // namespace ZV::ZWL

namespace ZV::ZWL {
namespace {

// Fixed borders come from sheets: however large, the picture code's sums of borders and
// extents (frame less both borders) stay within 32 bits when such a picture is nine-sliced.
TEST_F(ManagerContainerTest, HugeFixedBordersFromASheetAreHeldWithinThePictureArithmetic) {
  m_root.write("skin/pictures/frame.png", TestPictures::solidPng(3, 3, 0xFF0000FF));
  UIA::PictureProperties huge;
  // Each border is near two billion, so adding two borders, or subtracting a positive border from
  // a negative one, would pass the 32-bit range.
  huge.setFixedTop(2000000000);
  huge.setFixedBottom(2000000000);
  huge.setFixedLeft(-2000000000);
  huge.setFixedRight(2000000000);
  huge.setVertResizable(true);
  huge.setHorzResizable(true);
  LazyPicture frame = container().getImage("frame.png", huge);
  // Scales 2 and 3 multiply the borders further, so each scale is checked separately.
  for (float scale : {1.0f, 2.0f, 3.0f}) {
    UIA::Picture const* picture = frame.resolve(scale);
    ASSERT_NE(picture, nullptr);
    // The sums are taken in 64 bits, so the checks themselves cannot overflow.
    EXPECT_LE(int64_t(picture->getFixedTop()) + picture->getFixedBottom(), INT32_MAX);
    EXPECT_GE(int64_t(picture->getFixedLeft()) - picture->getFixedRight(), INT32_MIN);
    BackgroundDrawingCanvas canvas;
    canvas.setBackingScaleFactor(scale);
    canvas.onSize({10, 10});
    // Both nine-sliced drawing paths run at every scale, so any overflow in the picture code's
    // border arithmetic would happen here.
    canvas.drawPictureStretched({0, 0, 10, 10}, *picture, 0, nullptr, eCombineCopySource);
    canvas.dyeUsingStretchedAlphaMask({0, 0, 10, 10}, 0xFFFF0000, *picture, 0, nullptr);
  }
}

} // namespace
} // namespace ZV::ZWL
