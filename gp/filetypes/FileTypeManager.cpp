/*
 * Keeps a registry of file types and groups, owned by static vectors of unique_ptr under one
 * mutex, and hands out raw pointers into them. Types and groups are added only while a
 * registration is open: openRegistration records the vector sizes, and unregister later truncates
 * the vectors back to those sizes, newest registration first. init registers the standard types,
 * each with a group of its own name, plus the audio, sample, bitmap and MIDI groups; deInit
 * removes everything.
 */
#include "gp/filetypes/FileTypeManager.h"

#include <algorithm>
#include <mutex>

namespace ZV::GP {

namespace DETAIL {
// std::mutex is not recursive, so every method locks it in short scopes and releases it before
// calling another method that locks it; locking it twice on one thread is undefined behaviour.
std::mutex s_mtxTypesGroups;
}

namespace {

// Every row has at least one extension and one code: init passes element 0 of each to registerType
// and adds the rest afterwards.
struct StdType {
  const char* name;
  const char* description;
  std::vector<const char*> extensions;
  std::vector<FileTypeMacMagic> codes;
};

// The standard types in registration order; their index is their place in s_stdTypes.
const std::array<StdType, FileTypeManager::kNumStdTypes>& stdTypeTable() {
  static const std::array<StdType, FileTypeManager::kNumStdTypes> table{{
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
  }};
  return table;
}

// These are the positions of the WAV, AIFF, SD2 and MIDI rows in the table, counted from Unknown
// at 0.
constexpr int kWav = 3, kAiff = 4, kSd2 = 5, kMidi = 6;

}  // namespace

FileTypeDescr::FileTypeDescr(std::string name, std::string description, FileTypeGroupDescr* group)
    : m_name(std::move(name)), m_description(std::move(description)), m_group(group) {}

void FileTypeDescr::addExtension(std::string extension) {
  // An extension with any byte of 0x80 or above is dropped without notice.
  if (std::any_of(extension.begin(), extension.end(),
                  [](char c) { return static_cast<unsigned char>(c) >= 0x80; }))
    return;
  m_extensions.push_back(std::move(extension));
}

void FileTypeDescr::addMacMagic(const FileTypeMacMagic& code) { m_macMagics.push_back(code); }

FileTypeGroupDescr::FileTypeGroupDescr(std::string name, std::string description)
    : m_name(std::move(name)), m_description(std::move(description)) {}

void FileTypeGroupDescr::addFileType(const FileTypeDescr& type) { m_types.push_back(&type); }

std::vector<std::unique_ptr<FileTypeDescr>> FileTypeManager::s_registeredTypes;
std::vector<std::unique_ptr<FileTypeGroupDescr>> FileTypeManager::s_registeredGroups;
std::array<FileTypeDescr*, FileTypeManager::kNumStdTypes> FileTypeManager::s_stdTypes{};
std::array<FileTypeGroupDescr*, FileTypeManager::kNumStdGroups> FileTypeManager::s_stdGroups{};
bool FileTypeManager::s_initialized = false;
std::int32_t FileTypeManager::s_registrationCount = 0;
std::int32_t FileTypeManager::s_currentRegistrationPosType = -1;
std::int32_t FileTypeManager::s_currentRegistrationPosGroup = -1;
FileTypeManager::RegistrationHandle FileTypeManager::s_stdRegistration;

FileTypeManager::RegistrationHandle FileTypeManager::openRegistration() {
  std::lock_guard lock(DETAIL::s_mtxTypesGroups);
  s_currentRegistrationPosType = static_cast<std::int32_t>(s_registeredTypes.size());
  s_currentRegistrationPosGroup = static_cast<std::int32_t>(s_registeredGroups.size());
  return RegistrationHandle{s_registrationCount++, s_currentRegistrationPosType,
                            s_currentRegistrationPosGroup};
}

void FileTypeManager::closeRegistration(const RegistrationHandle& handle) {
  std::lock_guard lock(DETAIL::s_mtxTypesGroups);
  // Only the newest handle, with the positions unchanged, closes the registration; any other
  // handle leaves it open. Example: after two opens the count is 2, so a handle numbered 0 fails 0
  // + 1 == 2.
  if (handle.number + 1 == s_registrationCount && handle.typeCount == s_currentRegistrationPosType &&
      handle.groupCount == s_currentRegistrationPosGroup) {
    s_currentRegistrationPosType = -1;
    s_currentRegistrationPosGroup = -1;
  }
}

bool FileTypeManager::init() {
  if (s_initialized) return true;
  // The flag is set before registering, since registerType returns null while s_initialized is
  // false.
  s_initialized = true;

  // When a caller already has a registration open, the standard types join it, and
  // s_stdRegistration stays a default handle instead of getting one of its own.
  const bool open = s_currentRegistrationPosType == -1;
  RegistrationHandle handle;
  if (open) handle = openRegistration();
  s_stdRegistration = handle;

  const auto& table = stdTypeTable();
  for (int i = 0; i < kNumStdTypes; ++i)
    s_stdTypes[i] = registerType(table[i].name, table[i].description, table[i].extensions[0],
                                 table[i].codes[0]);
  for (int i = 0; i < kNumStdTypes; ++i) {
    if (s_stdTypes[i] == nullptr) continue;
    for (std::size_t e = 1; e < table[i].extensions.size(); ++e) {
      std::lock_guard lock(DETAIL::s_mtxTypesGroups);
      s_stdTypes[i]->addExtension(table[i].extensions[e]);
    }
    for (std::size_t c = 1; c < table[i].codes.size(); ++c) {
      std::lock_guard lock(DETAIL::s_mtxTypesGroups);
      s_stdTypes[i]->addMacMagic(table[i].codes[c]);
    }
  }

  // The Unknown group is the one registerType made for the Unknown type; the sample and bitmap
  // groups get no types here.
  s_stdGroups[eStdGroupUnknown] = s_stdTypes[0] ? s_stdTypes[0]->getGroup() : nullptr;
  s_stdGroups[eStdGroupAudio] = registerGroup("Audio File", "Audio Files");
  s_stdGroups[eStdGroupSample] = registerGroup("Sample File", "Sample Files");
  s_stdGroups[eStdGroupBitmap] = registerGroup("Bitmap File", "Bitmap Files");
  s_stdGroups[eStdGroupMidi] = registerGroup("Midi Sequence", "Midi Sequences");
  {
    std::lock_guard lock(DETAIL::s_mtxTypesGroups);
    if (FileTypeGroupDescr* audio = s_stdGroups[eStdGroupAudio])
      for (int i : {kWav, kAiff, kSd2})
        if (s_stdTypes[i]) audio->addFileType(*s_stdTypes[i]);
    if (FileTypeGroupDescr* midi = s_stdGroups[eStdGroupMidi])
      if (s_stdTypes[kMidi]) midi->addFileType(*s_stdTypes[kMidi]);
  }

  // The registration is closed only when it was opened above, so a caller's own registration stays
  // open.
  if (open) closeRegistration(handle);
  return true;
}

void FileTypeManager::deInit() {
  if (!s_initialized) return;
  // This truncation acts only when the standard registration is the newest and none is open. The
  // clears below then drop every type and group, including those from later registrations.
  unregister(s_stdRegistration);
  {
    std::lock_guard lock(DETAIL::s_mtxTypesGroups);
    s_registeredTypes.clear();
    s_registeredGroups.clear();
  }
  s_stdTypes.fill(nullptr);
  s_stdGroups.fill(nullptr);
  s_initialized = false;
}

FileTypeGroupDescr* FileTypeManager::registerGroup(const char* name, const char* description) {
  std::lock_guard lock(DETAIL::s_mtxTypesGroups);
  // Unlike registerType, this does not check s_initialized: an open registration is enough.
  if (s_currentRegistrationPosGroup == -1) return nullptr;
  s_registeredGroups.push_back(std::make_unique<FileTypeGroupDescr>(name, description));
  return s_registeredGroups.back().get();
}

FileTypeDescr* FileTypeManager::registerType(const char* name, const char* description,
                                             const char* extension, const FileTypeMacMagic& code) {
  {
    std::lock_guard lock(DETAIL::s_mtxTypesGroups);
    // The lock is released between steps, so each later step rechecks what it needs instead of
    // relying on this test.
    if (!s_initialized || s_currentRegistrationPosType == -1) return nullptr;
  }
  FileTypeGroupDescr* group = registerGroup(name, description);
  FileTypeDescr* type;
  {
    std::lock_guard lock(DETAIL::s_mtxTypesGroups);
    s_registeredTypes.push_back(std::make_unique<FileTypeDescr>(name, description, group));
    type = s_registeredTypes.back().get();
  }
  // The extension is added only while the type is still found in the registry.
  registerExtensionForType(extension, type);
  {
    std::lock_guard lock(DETAIL::s_mtxTypesGroups);
    type->addMacMagic(code);
  }
  {
    std::lock_guard lock(DETAIL::s_mtxTypesGroups);
    // The group may be null when the registration closed after the first check, or gone after an
    // unregister. The type is listed only in a group that is still registered.
    const bool known = std::any_of(s_registeredGroups.begin(), s_registeredGroups.end(),
                                   [group](const auto& g) { return g.get() == group; });
    if (known) group->addFileType(*type);
  }
  return type;
}

FileTypeDescr* FileTypeManager::findRegistered(const FileTypeDescr* type) {
  // This is a linear search by address. Callers must hold the mutex, as registerExtensionForType
  // does.
  for (const auto& t : s_registeredTypes)
    if (t.get() == type) return t.get();
  return nullptr;
}

void FileTypeManager::registerExtensionForType(const char* extension, const FileTypeDescr* type) {
  std::lock_guard lock(DETAIL::s_mtxTypesGroups);
  if (FileTypeDescr* registered = findRegistered(type)) registered->addExtension(extension);
}

void FileTypeManager::unregister(RegistrationHandle& handle) {
  std::lock_guard lock(DETAIL::s_mtxTypesGroups);
  // Registrations unwind newest first: with handles 0 and 1 taken, the count is 2, so handle 0 is
  // ignored until handle 1 has been unregistered.
  if (s_currentRegistrationPosType != -1 || handle.isEmpty() ||
      s_registrationCount != handle.number + 1)
    return;
  // Groups first: a group's list points at types that go with it.
  s_registeredGroups.resize(std::min<std::size_t>(s_registeredGroups.size(), handle.groupCount));
  // std::min keeps resize from growing a vector that is already shorter than the recorded size.
  s_registeredTypes.resize(std::min<std::size_t>(s_registeredTypes.size(), handle.typeCount));
  --s_registrationCount;
  handle = RegistrationHandle{};
}

FileTypeGroupDescr* FileTypeManager::getStdGroup(eStdGroupType group) {
  // Values outside the enum's range give null instead of reading past the array.
  return group >= 0 && group < kNumStdGroups ? s_stdGroups[group] : nullptr;
}

const FileTypeGroupDescr* FileTypeManager::getGroupDescrFor(const FileTypeGroupDescr* group) {
  // A null group falls back to the Unknown group, which is itself null before init.
  return group != nullptr ? group : s_stdGroups[eStdGroupUnknown];
}

}  // namespace ZV::GP
