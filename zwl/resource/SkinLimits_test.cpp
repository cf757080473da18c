// What a skin's fonts and pictures may cost: files past a bound are refused with one message
// that names the file and the bound, and taken as missing; a file is read or decoded once,
// whatever the rules that name it ask of it.

#include "zwl/resource/ManagerContainer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include "ui/font/Font.h"
#include "ui/font/testdata/TestFont.h"
#include "ui/picture/Picture.h"
#include "ui/picture/readers/TestImages.h"
#include "zwl/resource/testsupport/TestPictures.h"
#include "zwl/resource/testsupport/TestSkin.h"
#include "zwl/style/PropertyNames.h"
#include "zwl/style/StyleSheet.h"
#include "zwl/style/StyleTestSupport.h"

namespace ZV::ZWL {
namespace {

using ::testing::AllOf;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
namespace bfs = boost::filesystem;

// Counts the inotify events of one kind on a file from the moment it is made.
class SkinLimitsFileEvents {
public:
  SkinLimitsFileEvents(boost::filesystem::path const& file, uint32_t mask)
      : m_watch(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    if (m_watch.get() >= 0) m_added = ::inotify_add_watch(m_watch.get(), file.c_str(), mask) >= 0;
  }
  bool watching() const { return m_added; }
  // The events since the last call.
  size_t take() {
    size_t count = 0;
    alignas(inotify_event) char buffer[4096];
    for (ssize_t got; (got = ::read(m_watch.get(), buffer, sizeof buffer)) > 0;) count += size_t(got) / sizeof(inotify_event);
    return count;
  }

private:
  FileDescriptor m_watch;
  bool m_added = false;
};

class SkinLimitsTest : public ::testing::Test {
protected:
  ManagerContainer& container() { return *ManagerContainer::get(); }
  static UIA::Font::CreateData fontData(std::string const& name, int32_t size, uint32_t style = 0) {
    return {name, 0, size, style, UIA::getSystemFontEngine().handle()};
  }
  // A file of the size that takes no disk space.
  bfs::path sparseFile(std::string const& relative, off_t size) {
    bfs::path const file = m_root.write(relative, std::string());
    EXPECT_EQ(::truncate(file.c_str(), size), 0);
    return file;
  }
  // A sparse font file of the size: the TrueType signature, then zeros.
  bfs::path sparseFontFile(std::string const& relative, off_t size) {
    bfs::path const file = m_root.write(relative, std::string("\0\1\0\0", 4));
    EXPECT_EQ(::truncate(file.c_str(), size), 0);
    return file;
  }
  // A grey PNG of the size, a few kilobytes however large.
  void greyPng(std::string const& relative, int width, int height) {
    m_root.write(relative, UIA::TestImages::writePng(UIA::TestImages::PngParams(
                               width, height, PNG_COLOR_TYPE_GRAY, 8, UIA::TestImages::Bytes(size_t(width) * height, 90))));
  }

  TestSkin::TempFolder m_root;
  TestSkin::WorkingDirectory m_cwd{m_root.path()};
  TestSkin::CapturedMessages m_sinks;
  TestSkin::LibraryOnSkinSearch m_library;
};

// ---- fonts ----

// A font file of a terabyte (sparse) and files that together pass the skin's bound: refused
// before a byte is read, with one message each, whatever sizes and styles ask for them.
TEST_F(SkinLimitsTest, FontFilesPastTheirBoundsAreRefusedOnceAndTakenAsMissing) {
  sparseFile("skin/fonts/terabyte.ttf", off_t(1) << 40);
  off_t const nearlyTheFileLimit = off_t(ManagerContainer::sc_maxFontFileBytes) - 1;
  for (char const* name : {"first.ttf", "second.ttf", "third.ttf"})
    sparseFontFile(std::string("skin/fonts/") + name, nearlyTheFileLimit);

  for (int32_t size : {12, 20}) {
    for (uint32_t style : {0u, uint32_t(UIA::Font::eBold)}) {
      EXPECT_EQ(container().getFont(fontData("terabyte.ttf", size, style)), nullptr);
      EXPECT_NE(container().getFont(fontData("first.ttf", size, style)), nullptr);
      EXPECT_NE(container().getFont(fontData("second.ttf", size, style)), nullptr);
      EXPECT_EQ(container().getFont(fontData("third.ttf", size, style)), nullptr);
    }
  }
  EXPECT_THAT(m_sinks.messages(),
              ElementsAre(AllOf(HasSubstr("\"fonts/terabyte.ttf\""), HasSubstr("limit of 8388608 bytes for a font file")),
                          AllOf(HasSubstr("\"fonts/third.ttf\""),
                                HasSubstr("limit of 16777216 bytes for all the skin's font files"))));
}

// Only TrueType and OpenType files reach the font engine: any other file, of a format that may
// inflate to gigabytes, is taken as missing before a byte of it reaches FreeType, with one
// message naming it, whatever sizes and styles ask for it.
TEST_F(SkinLimitsTest, FontFilesThatAreNoTrueTypeOrOpenTypeFontAreRefusedOnce) {
  auto const ttf = UIA::TestFont::read(), otf = UIA::TestFont::readOpenType(), woff = UIA::TestFont::readWoff();
  ASSERT_FALSE(ttf.empty() || otf.empty() || woff.empty()) << "the build did not make the test fonts";
  auto const text = [](std::string const& t) { return std::vector<uint8_t>(t.begin(), t.end()); };
  struct FontFileCase {
    char const* name;
    std::vector<uint8_t> bytes;
    bool taken;
  } const cases[] = {
      {"limits-sfnt.ttf", ttf, true},
      {"limits-sfnt.otf", otf, true},
      {"limits-sfnt.ttc", UIA::TestFont::collectionOf(ttf), true},
      {"limits-woff.ttf", woff, false},
      {"limits-woff2.ttf", text(std::string("wOF2\0\1\0\0", 8)), false},
      {"limits-gzip-pcf.pcf.gz", {0x1F, 0x8B, 0x08, 0x00, 0, 0, 0, 0, 0x00, 0x03}, false},
      {"limits-bdf.bdf", text("STARTFONT 2.1\nFONT x\n"), false},
      {"limits-type1.pfa", text("%!PS-AdobeFont-1.0: ZVTest 001.000\n"), false},
      {"limits-empty.ttf", {}, false},
      {"limits-three-bytes.ttf", {0, 1, 0}, false},
  };
  for (FontFileCase const& c : cases) m_root.write(std::string("skin/fonts/") + c.name, c.bytes);
  std::vector<::testing::Matcher<std::string>> refusals;
  for (FontFileCase const& c : cases) {
    for (int32_t size : {12, 20}) {
      for (uint32_t style : {0u, uint32_t(UIA::Font::eBold)}) {
        UIA::Font const* font = container().getFont(fontData(c.name, size, style));
        EXPECT_EQ(font != nullptr, c.taken) << c.name;
        if (font) {
          EXPECT_EQ(font->getStringWidth("ab", 2), size * 22 / 20) << c.name;
        }
      }
    }
    if (!c.taken)
      refusals.push_back(AllOf(HasSubstr("\"fonts/" + std::string(c.name) + "\""),
                               HasSubstr("is no TrueType or OpenType font"), HasSubstr("taken as missing")));
  }
  EXPECT_THAT(m_sinks.messages(), ::testing::ElementsAreArray(refusals));
}

// The bytes of a font file are read for its first font; the other sizes and styles read nothing.
TEST_F(SkinLimitsTest, AFontFileIsReadOnceWhateverSizesAndStylesUseIt) {
  auto const bytes = UIA::TestFont::read();
  ASSERT_FALSE(bytes.empty()) << "the build did not make the test font";
  // A name of its own: the engine keeps a file's bytes for the process under its name.
  bfs::path const file = m_root.write("skin/fonts/limits-read-once.ttf", bytes);
  SkinLimitsFileEvents reads(file, IN_ACCESS);
  ASSERT_TRUE(reads.watching());

  UIA::Font const* first = container().getFont(fontData("limits-read-once.ttf", 20));
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->getStringWidth("ab", 2), 22);
  EXPECT_GT(reads.take(), 0u);
  for (int32_t size : {10, 20, 40})
    for (uint32_t style : {uint32_t(UIA::Font::eBold), uint32_t(UIA::Font::eItalic)})
      EXPECT_NE(container().getFont(fontData("limits-read-once.ttf", size, style)), nullptr);
  EXPECT_EQ(reads.take(), 0u) << "the font file was read again";
  EXPECT_EQ(container().getFont(fontData("limits-read-once.ttf", 40))->getStringWidth("ab", 2), 44);
}

// A font size past the bound is refused with a message naming the sheet and the bound: the
// rule's font keeps the default size, and no glyph of the huge size is ever made.
TEST_F(SkinLimitsTest, AFontSizePastTheBoundIsRefusedAndTheFontKeepsTheDefaultSize) {
  auto const bytes = UIA::TestFont::read();
  ASSERT_FALSE(bytes.empty()) << "the build did not make the test font";
  m_root.write("skin/fonts/limits-size.ttf", bytes);
  m_root.write("skin/stylesheets/main.css", "A { font-name: url('limits-size.ttf'); font-size: 20000; }\n"
                                             "B { font-name: url('limits-size.ttf'); font-size: 128; }\n");
  StyleSheet sheet(container());
  ASSERT_TRUE(sheet.load("main.css"));
  test::ClassWidget a("A"), b("B");
  Property const* hugeFont = sheet.findProperty(a, properties::font);
  Property const* largestFont = sheet.findProperty(b, properties::font);
  ASSERT_TRUE(hugeFont && *hugeFont->get<UIA::Font const*>());
  ASSERT_TRUE(largestFont && *largestFont->get<UIA::Font const*>());
  EXPECT_EQ((*hugeFont->get<UIA::Font const*>())->getCharHeight(),
            container().getFont(fontData("limits-size.ttf", 12))->getCharHeight())
      << "the default size";
  EXPECT_EQ((*largestFont->get<UIA::Font const*>())->getCharHeight(),
            container().getFont(fontData("limits-size.ttf", 128))->getCharHeight());
  EXPECT_GT((*largestFont->get<UIA::Font const*>())->getCharHeight(), 120);
  EXPECT_THAT(m_sinks.messages(), ElementsAre(AllOf(HasSubstr("main.css"), HasSubstr("font-size 20000"),
                                                    HasSubstr("limit of 128 pixels"))));
  // Asked for directly, a font past the bound has no face, as a file that cannot be loaded.
  EXPECT_EQ(container().getFont(fontData("limits-size.ttf", 20000))->getCharHeight(), 10);
}

// ---- pictures ----

// Two rules naming one file with other properties: one decode, each picture with its own borders.
TEST_F(SkinLimitsTest, APictureFileIsDecodedOnceWhateverPropertiesTheRulesGiveIt) {
  m_root.write("skin/pictures/once.png", TestPictures::solidPng(8, 8, 0xFF336699));
  SkinLimitsFileEvents opens(m_root.path() / "skin/pictures/once.png", IN_OPEN);
  ASSERT_TRUE(opens.watching());
  UIA::PictureProperties plain, bordered;
  bordered.setFixedTop(2);
  bordered.setVertResizable(true);

  // Taken after each rule: the kernel merges an open into one still unread.
  UIA::Picture const* first = container().getImage("once.png", plain).resolve(1.0f);
  EXPECT_EQ(opens.take(), 1u);
  UIA::Picture const* second = container().getImage("once.png", bordered).resolve(1.0f);
  EXPECT_EQ(opens.take(), 0u) << "the file was opened again for another rule";
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(first->getFixedTop(), 0);
  EXPECT_EQ(second->getFixedTop(), 2);
  EXPECT_EQ(second->getRow(7)[7], 0xFF336699u);
}

// A picture of far more pixels than its file has bytes, and pictures that together pass the
// skin's bound: the one past a bound is not decoded, reported once, and missing for every rule.
TEST_F(SkinLimitsTest, PicturesPastThePixelBoundsAreRefusedOnceAndTakenAsMissing) {
  greyPng("skin/pictures/huge.png", 4096, 4096);
  for (char const* name : {"a.png", "b.png", "c.png"}) greyPng(std::string("skin/pictures/") + name, 2048, 1536);
  UIA::PictureProperties bordered;
  bordered.setFixedLeft(3);
  bordered.setHorzResizable(true);

  for (UIA::PictureProperties const& properties : {UIA::PictureProperties(), bordered}) {
    EXPECT_EQ(container().getImage("huge.png", properties).resolve(1.0f), nullptr);
    EXPECT_NE(container().getImage("a.png", {}).resolve(1.0f), nullptr);
    EXPECT_NE(container().getImage("b.png", {}).resolve(1.0f), nullptr);
    EXPECT_EQ(container().getImage("c.png", properties).resolve(1.0f), nullptr);
  }
  EXPECT_THAT(m_sinks.messages(),
              ElementsAre(AllOf(HasSubstr("\"pictures/huge.png\""), HasSubstr("limit of 4194304 pixels for a picture")),
                          AllOf(HasSubstr("\"pictures/c.png\""),
                                HasSubstr("limit of 8388608 pixels for all the skin's pictures"))));
}

// Picture files are bounded in bytes, each and all together, before they are decoded: a file at
// the bound is taken (a small PNG made that large, sparse), one a byte past is refused with one
// message and stays missing for every rule; so is a file that would pass the bound of all.
TEST_F(SkinLimitsTest, PictureFilesPastTheirByteBoundsAreRefusedOnceAndTakenAsMissing) {
  auto const png = TestPictures::solidPng(4, 4, 0xFF102030);
  auto sparsePng = [&](std::string const& name, long long size) {
    bfs::path const file = m_root.write("skin/pictures/" + name, png);
    EXPECT_EQ(::truncate(file.c_str(), off_t(size)), 0);
  };
  long long const fileBound = ManagerContainer::sc_maxPictureFileBytes;
  sparsePng("at.png", fileBound);
  sparsePng("past.png", fileBound + 1);
  sparsePng("rest.png", ManagerContainer::sc_maxPictureBytes - fileBound);
  sparsePng("more.png", 1 << 20);
  UIA::PictureProperties bordered;
  bordered.setFixedLeft(1);

  for (UIA::PictureProperties const& properties : {UIA::PictureProperties(), bordered}) {
    EXPECT_NE(container().getImage("at.png", {}).resolve(1.0f), nullptr);
    EXPECT_EQ(container().getImage("past.png", properties).resolve(1.0f), nullptr);
    EXPECT_NE(container().getImage("rest.png", {}).resolve(1.0f), nullptr);
    EXPECT_EQ(container().getImage("more.png", properties).resolve(1.0f), nullptr);
  }
  EXPECT_THAT(m_sinks.messages(),
              ElementsAre(AllOf(HasSubstr("\"pictures/past.png\""), HasSubstr("limit of 33554432 bytes for a picture file")),
                          AllOf(HasSubstr("\"pictures/more.png\""),
                                HasSubstr("limit of 67108864 bytes for all the skin's picture files"))));
}

// A picture that fails to decode (here its last chunk's checksum is wrong) is not decoded again
// while its file is unchanged, however often it is asked for; once the file changes it is, and a
// mended file is taken.
TEST_F(SkinLimitsTest, APictureThatFailedIsNotDecodedAgainUntilItsFileChanges) {
  std::vector<uint8_t> broken = TestPictures::solidPng(64, 64, 0xFF405060);
  broken.back() ^= 1;
  bfs::path const file = m_root.write("skin/pictures/broken.png", broken);
  SkinLimitsFileEvents reads(file, IN_ACCESS);
  ASSERT_TRUE(reads.watching());

  EXPECT_EQ(container().getImage("broken.png", {}).resolve(1.0f), nullptr);
  EXPECT_GT(reads.take(), 0u);
  for (int paint = 0; paint < 3; ++paint) EXPECT_EQ(container().getImage("broken.png", {}).resolve(1.0f), nullptr);
  EXPECT_EQ(reads.take(), 0u) << "the unchanged file was decoded again";

  broken.back() ^= 3;  // still broken, but another file
  m_root.write("skin/pictures/broken.png", broken);
  reads.take();
  EXPECT_EQ(container().getImage("broken.png", {}).resolve(1.0f), nullptr);
  EXPECT_GT(reads.take(), 0u) << "the changed file was not decoded";

  m_root.write("skin/pictures/broken.png", TestPictures::solidPng(64, 64, 0xFF405060));
  UIA::Picture const* mended = container().getImage("broken.png", {}).resolve(1.0f);
  ASSERT_NE(mended, nullptr);
  EXPECT_EQ(mended->getRow(63)[63], 0xFF405060u);
}

// A JPEG that fails after its last row (a second frame header) named many ways, through a hard
// link too: one decode for all the names of its file, its failure said once with the decoder's
// reason, and not decoded again for any name while the file is unchanged.
TEST_F(SkinLimitsTest, APictureFileIsDecodedOnceForAllItsNamesAndItsFailureSaidOnce) {
  UIA::TestImages::JpegParams params;
  params.width = params.height = 64;
  params.pixel = {40, 80, 120};
  bfs::path const file =
      m_root.write("skin/pictures/late.jpg", UIA::TestImages::withSecondFrameHeader(UIA::TestImages::writeJpeg(params)));
  bfs::create_hard_link(file, m_root.path() / "skin/pictures/linked.jpg");
  SkinLimitsFileEvents reads(file, IN_ACCESS);
  ASSERT_TRUE(reads.watching());

  EXPECT_EQ(container().getImage("late.jpg", {}).resolve(1.0f), nullptr);
  EXPECT_GT(reads.take(), 0u);
  for (int paint = 0; paint < 2; ++paint)
    for (char const* name : {"./late.jpg", ".//late.jpg", "././late.jpg", "linked.jpg", "late.jpg"}) {
      SCOPED_TRACE(name);
      EXPECT_EQ(container().getImage(name, {}).resolve(1.0f), nullptr);
      EXPECT_EQ(reads.take(), 0u) << "the file was decoded again for another name";
    }
  EXPECT_THAT(m_sinks.messages(), ElementsAre(AllOf(HasSubstr("\"pictures/late.jpg\""), HasSubstr("cannot be decoded"),
                                                    HasSubstr("two SOF markers"))));
}

// Every decode counts the pixels its header declares, also one that fails after its last row:
// two such pictures of 3 megapixels leave too few of the 8 for a third, refused from its header.
TEST_F(SkinLimitsTest, PicturesThatFailAfterTheirLastRowCountAgainstThePixelsOfAll) {
  for (char const* name : {"a.png", "b.png", "c.png"}) {
    std::vector<uint8_t> png = UIA::TestImages::writePng(UIA::TestImages::PngParams(
        2048, 1536, PNG_COLOR_TYPE_GRAY, 8, UIA::TestImages::Bytes(size_t(2048) * 1536, uint8_t(name[0]))));
    png.back() ^= 1;  // the end chunk's checksum
    m_root.write(std::string("skin/pictures/") + name, png);
  }
  for (char const* name : {"a.png", "b.png", "c.png"}) EXPECT_EQ(container().getImage(name, {}).resolve(1.0f), nullptr);
  EXPECT_THAT(m_sinks.messages(),
              ElementsAre(AllOf(HasSubstr("\"pictures/a.png\""), HasSubstr("cannot be decoded")),
                          AllOf(HasSubstr("\"pictures/b.png\""), HasSubstr("cannot be decoded")),
                          AllOf(HasSubstr("\"pictures/c.png\""),
                                HasSubstr("limit of 8388608 pixels for all the skin's pictures"))));
}

// Waits until the system's coarse clock, which stamps a file's change time, has passed the
// file's change time: a change made then gives the file another one.
bool waitForChangeTimeToPass(bfs::path const& file) {
  struct stat status {};
  if (::stat(file.c_str(), &status) != 0) return false;
  auto const giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  for (timespec now{}; std::chrono::steady_clock::now() < giveUp; std::this_thread::yield()) {
    ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
    if (std::tie(now.tv_sec, now.tv_nsec) > std::tie(status.st_ctim.tv_sec, status.st_ctim.tv_nsec)) return true;
  }
  return false;
}

// A picture that failed is mended by a file of the same size whose modification time is put back
// (as cp -p, tar and unzip do), rewritten in place or removed and made anew (where the inode may
// come back): the mended picture is taken, since the file's change time differs.
TEST_F(SkinLimitsTest, AMendedPictureIsTakenThoughItKeepsTheSizeAndModificationTime) {
  enum eMend { eInPlace, eAnew };
  for (eMend const mend : {eInPlace, eAnew}) {
    SCOPED_TRACE(mend == eInPlace ? "rewritten in place" : "removed and made anew");
    std::string const name = mend == eInPlace ? "in-place.png" : "anew.png";
    std::vector<uint8_t> const mended = TestPictures::solidPng(16, 16, 0xFF405060);
    std::vector<uint8_t> broken = mended;
    broken.back() ^= 1;
    bfs::path const file = m_root.write("skin/pictures/" + name, broken);
    struct stat before {};
    ASSERT_EQ(::stat(file.c_str(), &before), 0);
    EXPECT_EQ(container().getImage(name, {}).resolve(1.0f), nullptr);

    ASSERT_TRUE(waitForChangeTimeToPass(file));
    if (mend == eAnew) bfs::remove(file);
    m_root.write("skin/pictures/" + name, mended);
    timespec const times[2] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
    UIA::Picture const* picture = container().getImage(name, {}).resolve(1.0f);
    ASSERT_NE(picture, nullptr) << "the mended file was taken for the one that failed";
    EXPECT_EQ(picture->getRow(15)[15], 0xFF405060u);
  }
}

// A name whose file was decoded keeps its picture; when another name finds the file changed and
// broken, the first name looks again for other properties too, and takes the file once mended.
TEST_F(SkinLimitsTest, ANameWhoseFileChangedAndFailedLooksAgainUntilItIsMended) {
  std::vector<uint8_t> const good = TestPictures::solidPng(8, 8, 0xFF102030);
  std::vector<uint8_t> broken = good;
  broken.back() ^= 1;
  bfs::path const file = m_root.write("skin/pictures/a.png", good);
  UIA::PictureProperties bordered;
  bordered.setFixedTop(1);
  ASSERT_NE(container().getImage("a.png", {}).resolve(1.0f), nullptr);

  ASSERT_TRUE(waitForChangeTimeToPass(file));
  m_root.write("skin/pictures/a.png", broken);
  EXPECT_EQ(container().getImage("./a.png", {}).resolve(1.0f), nullptr);
  EXPECT_EQ(container().getImage("a.png", bordered).resolve(1.0f), nullptr);

  ASSERT_TRUE(waitForChangeTimeToPass(file));
  m_root.write("skin/pictures/a.png", TestPictures::solidPng(8, 8, 0xFF405060));
  UIA::Picture const* mended = container().getImage("a.png", bordered).resolve(1.0f);
  ASSERT_NE(mended, nullptr);
  EXPECT_EQ(mended->getRow(7)[7], 0xFF405060u);
}

// A progressive JPEG of many scans is stopped at the bound; its decoder's warnings come as one
// message naming the file, never on standard error.
TEST_F(SkinLimitsTest, AJpegOfTooManyScansIsRefusedAndItsWarningsNameTheFile) {
  UIA::TestImages::JpegParams params;
  params.width = params.height = 64;
  params.pixel = {40, 80, 120};
  params.progressive = true;
  m_root.write("skin/pictures/scans.jpg",
               UIA::TestImages::withRepeatedLastScan(UIA::TestImages::writeJpeg(params), ManagerContainer::sc_maxJpegScans));

  testing::internal::CaptureStderr();
  EXPECT_EQ(container().getImage("scans.jpg", {}).resolve(1.0f), nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_THAT(m_sinks.messages(),
              ElementsAre(AllOf(HasSubstr("\"pictures/scans.jpg\""), HasSubstr("warnings of its decoder")),
                          AllOf(HasSubstr("\"pictures/scans.jpg\""), HasSubstr("more than 64 scans"))));
}

} // namespace
} // namespace ZV::ZWL
