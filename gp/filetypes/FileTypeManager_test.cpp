#include "gp/filetypes/FileTypeManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace ZV::GP;
using Strings = std::vector<std::string>;
using Codes = std::vector<FileTypeMacMagic>;

namespace {

struct FileTypes : ::testing::Test {
  void SetUp() override { ASSERT_TRUE(FileTypeManager::init()); }
  void TearDown() override { FileTypeManager::deInit(); }
};

TEST(FileTypeMacMagic, FirstCharacterIsMostSignificant) {
  EXPECT_EQ(FileTypeMacMagic("WAVE").value, 0x57415645u);
  EXPECT_EQ(FileTypeMacMagic("GIF ").value, 0x47494620u);
}

TEST_F(FileTypes, StandardTable) {
  struct Row {
    const char* name;
    const char* description;
    Strings extensions;
    Codes codes;
  };
  const std::vector<Row> expected{
      {"Unknown", "All Files", {"*"}, {"????"}},
      {"Directory", "Directories", {"*"}, {"????"}},
      {"Volume", "Volumes", {"*"}, {"????"}},
      {"WAV File", "WAV Files", {"wav"}, {"WAVE", "WAV ", ".WAV"}},
      {"AIFF File", "AIFF Files", {"aif", "aiff"}, {"AIFF"}},
      {"SD2 File", "SD2 Files", {"sd2"}, {"Sd2f"}},
      {"MIDI File", "MIDI Files", {"mid"}, {"Midi"}},
      {"Executable File", "Executable Files", {"app"}, {"APPL"}},
      {"Dynamic Link Library", "Dynamic Link Libraries", {"dylib"}, {"BNDL", "aPcs"}},
      {"GIF File", "GIF Files", {"gif"}, {"GIF "}},
      {"Bitmap File", "Bitmap Files", {"bmp"}, {"BMPf"}},
      {"Picture File", "Picture Files", {"pic"}, {"PICT"}},
      {"JPEG File", "JPEG Files", {"jpeg", "jpg", "jpe", "jfif", "jif"}, {"JPEG"}},
      {"PNG File", "PNG Files", {"png"}, {"PNGf"}},
      {"True Type Font", "True Type Fonts", {"ttf"}, {"tfil"}},
      {"XML File", "XML Files", {"xml"}, {"????"}},
  };
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const FileTypeDescr* type = FileTypeManager::s_stdTypes[i];
    ASSERT_NE(type, nullptr) << i;
    EXPECT_EQ(type->getName(), expected[i].name);
    EXPECT_EQ(type->getDescription(), expected[i].description);
    EXPECT_EQ(type->getExtensions(), expected[i].extensions) << expected[i].name;
    EXPECT_EQ(type->getMacMagics(), expected[i].codes) << expected[i].name;
    ASSERT_NE(type->getGroup(), nullptr);
    EXPECT_EQ(type->getGroup()->getName(), expected[i].name) << "each type has its own group";
  }
}

TEST_F(FileTypes, StandardGroups) {
  auto names = [](const FileTypeGroupDescr* group) {
    Strings out;
    for (const FileTypeDescr* t : group->getFileTypes()) out.push_back(t->getName());
    return out;
  };
  const FileTypeGroupDescr* unknown = FileTypeManager::getGroupDescrFor(nullptr);
  EXPECT_EQ(unknown, FileTypeManager::getStdGroup(FileTypeManager::eStdGroupUnknown));
  EXPECT_EQ(names(unknown), Strings{"Unknown"});
  const auto* audio = FileTypeManager::getStdGroup(FileTypeManager::eStdGroupAudio);
  EXPECT_EQ(audio->getDescription(), "Audio Files");
  EXPECT_EQ(names(audio), (Strings{"WAV File", "AIFF File", "SD2 File"}));
  EXPECT_TRUE(FileTypeManager::getStdGroup(FileTypeManager::eStdGroupSample)->getFileTypes().empty());
  const auto* bitmap = FileTypeManager::getStdGroup(FileTypeManager::eStdGroupBitmap);
  EXPECT_EQ(bitmap->getName(), "Bitmap File");
  EXPECT_NE(bitmap, FileTypeManager::s_stdTypes[10]->getGroup()) << "a second group of that name";
  EXPECT_TRUE(bitmap->getFileTypes().empty());
  EXPECT_EQ(names(FileTypeManager::getStdGroup(FileTypeManager::eStdGroupMidi)), Strings{"MIDI File"});
  EXPECT_EQ(FileTypeManager::getGroupDescrFor(audio), audio);
}

TEST_F(FileTypes, NoRegistrationAfterStart) {
  EXPECT_EQ(FileTypeManager::registerType("Text", "Texts", "txt", FileTypeMacMagic("TEXT")), nullptr);
  EXPECT_EQ(FileTypeManager::registerGroup("Texts", "Text Files"), nullptr);
}

TEST_F(FileTypes, ExtensionsAndCodes) {
  FileTypeDescr* png = FileTypeManager::s_stdTypes[13];
  FileTypeManager::registerExtensionForType("pngx", png);
  png->addExtension("p\xC3\xA9g");
  EXPECT_EQ(png->getExtensions(), (Strings{"png", "pngx"})) << "non-ASCII extension ignored";
  png->addMacMagic(FileTypeMacMagic("PNGf"));
  EXPECT_EQ(png->getMacMagics(), (Codes{"PNGf", "PNGf"})) << "a repeated code is stored again";

  FileTypeDescr stray("Stray", "Strays", nullptr);
  FileTypeManager::registerExtensionForType("str", &stray);
  EXPECT_TRUE(stray.getExtensions().empty()) << "only registered types";
}

TEST_F(FileTypes, InitTwiceAndRestart) {
  const FileTypeDescr* jpeg = FileTypeManager::s_stdTypes[12];
  EXPECT_TRUE(FileTypeManager::init());
  EXPECT_EQ(FileTypeManager::s_stdTypes[12], jpeg) << "registered once";

  FileTypeManager::deInit();
  EXPECT_EQ(FileTypeManager::s_stdTypes[12], nullptr);
  EXPECT_EQ(FileTypeManager::getStdGroup(FileTypeManager::eStdGroupAudio), nullptr);
  ASSERT_TRUE(FileTypeManager::init());
  ASSERT_NE(FileTypeManager::s_stdTypes[12], nullptr);
  EXPECT_EQ(FileTypeManager::s_stdTypes[12]->getExtensions(),
            (Strings{"jpeg", "jpg", "jpe", "jfif", "jif"}));
  EXPECT_EQ(FileTypeManager::getStdGroup(FileTypeManager::eStdGroupAudio)->getFileTypes().size(), 3u);
}

TEST_F(FileTypes, UnregisterOnlyTheLatestRegistration) {
  FileTypeManager::RegistrationHandle stale{5, 0, 0};
  FileTypeManager::unregister(stale);
  EXPECT_FALSE(stale.isEmpty());
  EXPECT_NE(FileTypeManager::s_stdTypes[0], nullptr);
  EXPECT_EQ(FileTypeManager::s_stdTypes[0]->getName(), "Unknown");

  FileTypeManager::RegistrationHandle empty;
  FileTypeManager::unregister(empty);
  EXPECT_EQ(FileTypeManager::getStdGroup(FileTypeManager::eStdGroupMidi)->getName(), "Midi Sequence");
}

}  // namespace
