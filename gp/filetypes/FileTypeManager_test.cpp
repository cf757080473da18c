/*
 * Checks the platform file-type registry after a real start: the standard types are looked up by
 * extension and by Mac type code, the standard groups are checked for their members, and the calls
 * that change registrations are checked once the start has finished. Each fixture test starts the
 * manager in SetUp and stops it in TearDown, so every test begins with a freshly built standard
 * registration. The helper lookups read FileTypeManager::s_stdTypes directly, and that table holds
 * pointers only while the manager is started.
 */
#include "gp/filetypes/FileTypeManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace ZV::GP {
namespace {

using Strings = std::vector<std::string>;
using Codes = std::vector<FileTypeMacMagic>;

struct FileTypes : ::testing::Test {
  void SetUp() override { ASSERT_TRUE(FileTypeManager::init()); }
  void TearDown() override { FileTypeManager::deInit(); }
};

// The four characters are packed into one 32-bit value with the first character in the top byte.
TEST(FileTypeMacMagic, FirstCharacterIsMostSignificant) {
  EXPECT_EQ(FileTypeMacMagic("WAVE").value, 0x57415645u);
  EXPECT_EQ(FileTypeMacMagic("GIF ").value, 0x47494620u);
}

// The standard type that lists an extension, or a type code; null when none does.
const FileTypeDescr* typeWithExtension(const std::string& extension) {
  // Walks all kNumStdTypes entries and dereferences each one, so it may only be called while the
  // manager is started. The first type that lists the extension wins.
  for (const FileTypeDescr* type : FileTypeManager::s_stdTypes) {
    const Strings& list = type->getExtensions();
    if (std::find(list.begin(), list.end(), extension) != list.end()) return type;
  }
  return nullptr;
}

const FileTypeDescr* typeWithCode(FileTypeMacMagic code) {
  for (const FileTypeDescr* type : FileTypeManager::s_stdTypes) {
    const Codes& list = type->getMacMagics();
    if (std::find(list.begin(), list.end(), code) != list.end()) return type;
  }
  return nullptr;
}

// Each case names one extension, the type that should list it and that type's plural description.
// Several cases pick a later extension of a type that has more than one.
TEST_F(FileTypes, StandardTypesAreFoundByExtension) {
  struct Case {
    const char* extension;
    const char* type;
    const char* description;
  };
  const Case cases[] = {
      {"*", "Unknown", "All Files"},  // the first of the types for everything
      {"wav", "WAV File", "WAV Files"},
      {"aiff", "AIFF File", "AIFF Files"},  // a further extension
      {"jif", "JPEG File", "JPEG Files"},   // the last of five
      {"dylib", "Dynamic Link Library", "Dynamic Link Libraries"},
      {"ttf", "True Type Font", "True Type Fonts"},
      {"xml", "XML File", "XML Files"},
  };
  for (const Case& c : cases) {
    const FileTypeDescr* type = typeWithExtension(c.extension);
    ASSERT_NE(type, nullptr) << c.extension;
    EXPECT_EQ(type->getName(), c.type) << c.extension;
    EXPECT_EQ(type->getDescription(), c.description) << c.extension;
    ASSERT_NE(type->getGroup(), nullptr);
    // For these types the group carries the same name as the type itself.
    EXPECT_EQ(type->getGroup()->getName(), c.type) << "each type has its own group";
  }
  // Matching is exact and case-sensitive: an upper-case form, a longer form, an extension no
  // standard type lists, and the empty string all find nothing.
  for (const char* none : {"WAV", "jpg2", "txt", ""})
    EXPECT_EQ(typeWithExtension(none), nullptr) << "extensions match exactly: " << none;
}

TEST_F(FileTypes, StandardTypesAreFoundByTypeCode) {
  struct Case {
    FileTypeMacMagic code;
    const char* type;
  };
  const Case cases[] = {
      {"WAVE", "WAV File"},  {".WAV", "WAV File"},  // further codes
      {"aPcs", "Dynamic Link Library"},
      {"GIF ", "GIF File"},  // the blank belongs to the code
      {"tfil", "True Type Font"}, {"PNGf", "PNG File"}, {"????", "Unknown"},
  };
  for (const Case& c : cases) {
    const FileTypeDescr* type = typeWithCode(c.code);
    ASSERT_NE(type, nullptr) << c.type;
    EXPECT_EQ(type->getName(), c.type);
  }
  // Only the code that keeps its trailing blank matches, so a code with a different fourth
  // character finds no type.
  EXPECT_EQ(typeWithCode(FileTypeMacMagic("GIF\0")), nullptr) << "the code without its blank";
  EXPECT_EQ(typeWithCode(FileTypeMacMagic("wave")), nullptr) << "codes are case-sensitive";
}

TEST_F(FileTypes, StandardGroups) {
  auto names = [](const FileTypeGroupDescr* group) {
    Strings out;
    for (const FileTypeDescr* t : group->getFileTypes()) out.push_back(t->getName());
    return out;
  };
  // A null group falls back to standard group 0, which holds only the Unknown type.
  const FileTypeGroupDescr* unknown = FileTypeManager::getGroupDescrFor(nullptr);
  EXPECT_EQ(unknown, FileTypeManager::getStdGroup(FileTypeManager::eStdGroupUnknown));
  EXPECT_EQ(names(unknown), Strings{"Unknown"});
  const auto* audio = FileTypeManager::getStdGroup(FileTypeManager::eStdGroupAudio);
  EXPECT_EQ(audio->getDescription(), "Audio Files");
  EXPECT_EQ(names(audio), (Strings{"WAV File", "AIFF File", "SD2 File"}));
  // The Sample standard group is registered but holds no types.
  EXPECT_TRUE(FileTypeManager::getStdGroup(FileTypeManager::eStdGroupSample)->getFileTypes().empty());
  const auto* bitmap = FileTypeManager::getStdGroup(FileTypeManager::eStdGroupBitmap);
  EXPECT_EQ(bitmap->getName(), "Bitmap File");
  // Standard type 10 points to a different group object that has the same name, while the standard
  // Bitmap group itself stays empty.
  EXPECT_NE(bitmap, FileTypeManager::s_stdTypes[10]->getGroup()) << "a second group of that name";
  EXPECT_TRUE(bitmap->getFileTypes().empty());
  EXPECT_EQ(names(FileTypeManager::getStdGroup(FileTypeManager::eStdGroupMidi)), Strings{"MIDI File"});
  EXPECT_EQ(FileTypeManager::getGroupDescrFor(audio), audio);
}

// Registration only works while a registration is open, and none is open once init has returned,
// so both calls give null.
TEST_F(FileTypes, NoRegistrationAfterStart) {
  EXPECT_EQ(FileTypeManager::registerType("Text", "Texts", "txt", FileTypeMacMagic("TEXT")), nullptr);
  EXPECT_EQ(FileTypeManager::registerGroup("Texts", "Text Files"), nullptr);
}

TEST_F(FileTypes, ExtensionsAndCodes) {
  FileTypeDescr* png = FileTypeManager::s_stdTypes[13];
  // PNG is a registered type, so the extension is appended after its own "png".
  FileTypeManager::registerExtensionForType("pngx", png);
  png->addExtension("p\xC3\xA9g");
  EXPECT_EQ(png->getExtensions(), (Strings{"png", "pngx"})) << "non-ASCII extension ignored";
  png->addMacMagic(FileTypeMacMagic("PNGf"));
  EXPECT_EQ(png->getMacMagics(), (Codes{"PNGf", "PNGf"})) << "a repeated code is stored again";

  // This type is made outside the manager, so findRegistered does not know it and the extension is
  // dropped.
  FileTypeDescr stray("Stray", "Strays", nullptr);
  FileTypeManager::registerExtensionForType("str", &stray);
  EXPECT_TRUE(stray.getExtensions().empty()) << "only registered types";
}

// A second init leaves the standard table untouched. deInit nulls the tables, and the next init
// builds new objects with the same contents.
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
  // The handle's number does not match the latest registration, so unregister does nothing and the
  // handle keeps its values.
  FileTypeManager::RegistrationHandle stale{5, 0, 0};
  FileTypeManager::unregister(stale);
  EXPECT_FALSE(stale.isEmpty());
  EXPECT_NE(FileTypeManager::s_stdTypes[0], nullptr);
  EXPECT_EQ(FileTypeManager::s_stdTypes[0]->getName(), "Unknown");

  // A default handle is empty (-1), so unregister leaves the standard groups in place.
  FileTypeManager::RegistrationHandle empty;
  FileTypeManager::unregister(empty);
  EXPECT_EQ(FileTypeManager::getStdGroup(FileTypeManager::eStdGroupMidi)->getName(), "Midi Sequence");
}

}  // namespace
}  // namespace ZV::GP
