// Where resources come from depends on where the program lies: the test program copies itself
// (a hard link) into a temporary bundle with skin folders around it and runs one scenario
// there, in a process of its own, so that every location is its own and nothing is shared
// with other tests.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "commons/compiled_resources/compiled_resources.h"
#include "gp/storage/IStorage.h"
#include "gp/stream/Stream.h"
#include "platform/foundation/bundle/Bundle.h"
#include "zwl/Core/Lib.h"
#include "zwl/resource/ManagerContainer.h"
#include "zwl/resource/testsupport/TestSkin.h"

namespace ZV::ZWL {
namespace {

namespace bfs = boost::filesystem;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::StartsWith;

// The parent sets this variable to the temporary bundle's root; the child reads it to find its
// layout, and without it SetUp skips every scenario.
char const* const kScenarioVariable = "ZV_ZWL_LOCATION_SCENARIO";

// ---- the parent: lays out the bundle and runs the scenario in it ----

struct BundleLayout {
  // Each switch adds one place a style sheet can come from. Each file holds a different text, so
  // the text read back shows which place answered. A default layout has the working directory's
  // skin and the bundle's skin.
  bool skinBesideBundle = false;      // <root>/skin/stylesheets/a.css "beside"
  bool skinFileBesideBundle = false;  // <root>/skin is a plain file
  bool skinInWorkingDirectory = true;  // <root>/cwd/skin/stylesheets/a.css "cwd"
  bool bundleSkin = true;             // Contents/Resources/skin/stylesheets/{a,b}.css "bundle"
  bool resourceMap = false;           // Contents/Resources/ResourceMap/STYL/128.mapped.css "mapped"
};

// Builds the bundle, runs one scenario in a child process started from <root>/cwd, and checks its
// log. The "1 test" line matters as well as the exit status: a skipped or unmatched scenario also
// exits 0, but reports no passed test.
void runInTemporaryBundle(std::string const& scenario, BundleLayout const& layout) {
  TestSkin::TempFolder root;
  bfs::path const contents = root.path() / "Updater.app" / "Contents";
  bfs::create_directories(contents / "MacOS");
  bfs::path const executable = contents / "MacOS" / "zv_zwl_tests";
  boost::system::error_code linkError;
  bfs::create_hard_link(platform::foundation::executablePath(), executable, linkError);
  // A hard link can't be made across file systems, so the executable is then copied instead.
  if (linkError) bfs::copy_file(platform::foundation::executablePath(), executable);
  if (layout.skinBesideBundle) root.write("skin/stylesheets/a.css", "beside");
  if (layout.skinFileBesideBundle) root.write("skin", "not a folder");
  if (layout.skinInWorkingDirectory) root.write("cwd/skin/stylesheets/a.css", "cwd");
  // Created in every layout, because the command's cd needs it even when it holds no skin.
  bfs::create_directories(root.path() / "cwd");
  if (layout.bundleSkin) {
    root.write("Updater.app/Contents/Resources/skin/stylesheets/a.css", "bundle");
    root.write("Updater.app/Contents/Resources/skin/stylesheets/b.css", "bundle-only");
  }
  if (layout.resourceMap) root.write("Updater.app/Contents/Resources/ResourceMap/STYL/128.mapped.css", "mapped");

  bfs::path const log = root.path() / "scenario.log";
  std::ostringstream command;
  // timeout stops a hung child after 120 s, so it can't stall the parent's test run.
  command << "cd '" << (root.path() / "cwd").string() << "' && " << kScenarioVariable << "='" << root.path().string()
          << "' timeout 120 '" << executable.string() << "' --gtest_filter=ChildOnlyResourceLocationInBundle." << scenario << " > '"
          << log.string() << "' 2>&1";
  const int status = std::system(command.str().c_str());
  std::ifstream in(log.string());
  std::string const output((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(status, 0) << output;
  EXPECT_THAT(output, ::testing::HasSubstr("[  PASSED  ] 1 test")) << output;
}

// The working directory's skin and the bundle's skin are also present here, so the scenario shows
// that the skin beside the bundle shuts both out.
TEST(ResourceLocation, WithTheSearchOnTheSkinBesideTheBundleIsUsedAlone) {
  BundleLayout layout;
  layout.skinBesideBundle = true;
  runInTemporaryBundle("BesideTheBundle", layout);
}

// A plain file named skin beside the bundle still picks that location, so nothing falls through to
// the working directory.
TEST(ResourceLocation, ASkinFileBesideTheBundleStillSelectsThatLocation) {
  BundleLayout layout;
  layout.skinFileBesideBundle = true;
  runInTemporaryBundle("SkinFileBesideTheBundle", layout);
}

TEST(ResourceLocation, WithoutASkinBesideTheBundleTheWorkingDirectorysSkinIsUsed) {
  runInTemporaryBundle("WorkingDirectory", BundleLayout{});
}

// The same layout as the first scenario, but the child starts with the search off, so the skin
// beside the bundle is ignored.
TEST(ResourceLocation, WithTheSearchOffTheBundleSkinComesFirstThenTheLinkedResources) {
  BundleLayout layout;
  layout.skinBesideBundle = true;
  runInTemporaryBundle("BundleSkin", layout);
}

TEST(ResourceLocation, WithoutABundleSkinTheLinkedResourcesAnswerAlone) {
  BundleLayout layout;
  layout.bundleSkin = false;
  layout.resourceMap = true;
  runInTemporaryBundle("LinkedResources", layout);
}

// ---- the scenarios, run only inside a temporary bundle (ChildOnly: ctest does not list them) ----

unsigned char const kCompiledSheetStub[] = "compiled";

std::string readWhole(GP::Stream& stream) {
  std::string text;
  char buffer[64];
  while (unsigned long got = stream.getStorage()->read(buffer, sizeof buffer)) text.append(buffer, got);
  return text;
}

class ChildOnlyResourceLocationInBundle : public ::testing::Test {
protected:
  void SetUp() override {
    char const* root = std::getenv(kScenarioVariable);
    if (!root) GTEST_SKIP() << "runs inside a temporary bundle made by the ResourceLocation tests";
    m_root = root;
    // The size drops the string literal's closing null, so the stub's text is exactly "compiled".
    zv::compiled_resources::register_resource_data(zv::symbol("compiled-only.css"),
                                                   zv::array_ref<unsigned char const>(kCompiledSheetStub, sizeof kCompiledSheetStub - 1));
  }
  void start(bool searchSkin) {
    // Set before Lib::init so that the location the scenarios query is chosen with this setting.
    Lib::setSearchSkinDirectory(searchSkin);
    Lib::init();
  }
  void TearDown() override { Lib::deInit(); }

  // The text of the style sheet, or "(none)".
  std::string sheet(std::string const& name) {
    auto stream = ManagerContainer::get()->getResourceStream(name, ManagerContainer::eStyleSheet, true);
    return stream ? readWhole(*stream) : "(none)";
  }

  bfs::path m_root;
  // Collects the messages the resource code logs; the scenarios compare them in order of the
  // lookups that failed.
  TestSkin::CapturedMessages m_sinks;
};

TEST_F(ChildOnlyResourceLocationInBundle, BesideTheBundle) {
  start(true);
  EXPECT_EQ(sheet("a.css"), "beside");
  EXPECT_EQ(ManagerContainer::get()->getResourceLocation(), ManagerContainer::eSkinFolder);
  EXPECT_EQ(ManagerContainer::get()->getSkinPath(), m_root / "skin");
  // The bundle's own copy is not reached, nor is the working directory's.
  EXPECT_EQ(sheet("b.css"), "(none)");
  // A climb to the sibling cwd folder and an absolute path to the same file are both refused, each
  // with its own message.
  EXPECT_EQ(sheet("../cwd/skin/stylesheets/a.css"), "(none)");
  EXPECT_EQ(sheet((m_root / "cwd/skin/stylesheets/a.css").string()), "(none)");
  // Three messages for the three misses above, in the same order. b.css is plainly missing,
  // because the bundle's copy lies outside the chosen skin.
  EXPECT_THAT(m_sinks.messages(),
              ElementsAre("ZWL::ManagerContainer::getResourceStream - can't find resource: " +
                              (m_root / "skin/stylesheets/b.css").string(),
                          StartsWith("ZWL::ManagerContainer::getResourceStream - refused resource name leaves its folder"),
                          StartsWith("ZWL::ManagerContainer::getResourceStream - refused absolute resource name")));
}

TEST_F(ChildOnlyResourceLocationInBundle, SkinFileBesideTheBundle) {
  start(true);
  // The location stays the skin folder even though that skin is a file, so a.css finds nothing and
  // there is no fallback.
  EXPECT_EQ(sheet("a.css"), "(none)");
  EXPECT_EQ(ManagerContainer::get()->getResourceLocation(), ManagerContainer::eSkinFolder);
  EXPECT_EQ(ManagerContainer::get()->getSkinPath(), m_root / "skin");
}

TEST_F(ChildOnlyResourceLocationInBundle, WorkingDirectory) {
  start(true);
  EXPECT_EQ(sheet("a.css"), "cwd");
  EXPECT_EQ(ManagerContainer::get()->getSkinPath(), m_root / "cwd" / "skin");
  // From <root>/cwd/skin/stylesheets, two levels up reach <root>/cwd, which is outside the skin,
  // so the bundle's b.css is refused.
  EXPECT_EQ(sheet("../../Updater.app/Contents/Resources/skin/stylesheets/b.css"), "(none)");
  EXPECT_THAT(m_sinks.messages(), ElementsAre(StartsWith("ZWL::ManagerContainer::getResourceStream - refused")));
}

TEST_F(ChildOnlyResourceLocationInBundle, BundleSkin) {
  start(false);
  EXPECT_EQ(sheet("a.css"), "bundle");
  EXPECT_EQ(ManagerContainer::get()->getResourceLocation(), ManagerContainer::eBundle);
  EXPECT_THAT(m_sinks.messages(), IsEmpty());
  // A miss in the bundle falls back to the linked resources.
  EXPECT_EQ(sheet("compiled-only.css"), "compiled");
  EXPECT_THAT(m_sinks.messages(),
              ElementsAre("ZWL::ManagerContainer::getResourceStream - warning: can't load resource compiled-only.css from app bundle"));
  // Cleared so that the next check sees only the refusal.
  m_sinks.clear();
  // Climbing from the bundle's skin would reach the skin beside the bundle.
  EXPECT_EQ(sheet("../../../../skin/stylesheets/a.css"), "(none)");
  EXPECT_THAT(m_sinks.messages(), ElementsAre(StartsWith("ZWL::ManagerContainer::getResourceStream - refused")));
}

TEST_F(ChildOnlyResourceLocationInBundle, LinkedResources) {
  start(false);
  // Found through Contents/Resources/ResourceMap/STYL/128.mapped.css.
  EXPECT_EQ(sheet("mapped.css"), "mapped");
  EXPECT_EQ(sheet("compiled-only.css"), "compiled");
  // a.css lies only in the working directory's skin, which isn't searched here, so the linked
  // resources report it missing.
  EXPECT_EQ(sheet("a.css"), "(none)");
  EXPECT_THAT(m_sinks.messages(),
              ElementsAre("ZWL::ManagerContainer::getStreamFromGPResources - can't load linked resource a.css"));
}

} // namespace
} // namespace ZV::ZWL
