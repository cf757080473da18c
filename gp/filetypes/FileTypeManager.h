#pragma once
// The platform library's registry of file types (name, plural description, extensions, Mac type
// codes) and of the groups that file dialogs offer as filters. The library's start registers the
// standard types and groups; registrations are undone as a whole, latest first.
#include "gp/filetypes/FileTypeMacMagic.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace ZV::GP {

class FileTypeGroupDescr;

class FileTypeDescr {
 public:
  FileTypeDescr(std::string name, std::string description, FileTypeGroupDescr* group);

  const std::string& getName() const { return m_name; }
  const std::string& getDescription() const { return m_description; }
  FileTypeGroupDescr* getGroup() const { return m_group; }
  const std::vector<std::string>& getExtensions() const { return m_extensions; }
  const std::vector<FileTypeMacMagic>& getMacMagics() const { return m_macMagics; }

  // Appends the extension (without the dot); one holding a byte of 0x80 or above is ignored.
  void addExtension(std::string extension);
  // Appends the code; a repeated code is stored again.
  void addMacMagic(const FileTypeMacMagic& code);

 private:
  std::string m_name;
  std::string m_description;
  FileTypeGroupDescr* m_group;  // not owned
  std::vector<std::string> m_extensions;
  std::vector<FileTypeMacMagic> m_macMagics;
};

class FileTypeGroupDescr {
 public:
  FileTypeGroupDescr(std::string name, std::string description);

  const std::string& getName() const { return m_name; }
  const std::string& getDescription() const { return m_description; }
  const std::vector<const FileTypeDescr*>& getFileTypes() const { return m_types; }

  void addFileType(const FileTypeDescr& type);

 private:
  std::string m_name;
  std::string m_description;
  std::vector<const FileTypeDescr*> m_types;  // not owned
};

// All static. Changes of the lists happen under one mutex; readers (file dialogs) read the
// standard tables on the main thread.
class FileTypeManager {
 public:
  enum eStdGroupType {
    eStdGroupUnknown = 0,
    eStdGroupAudio = 1,
    eStdGroupSample = 2,
    eStdGroupBitmap = 3,
    eStdGroupMidi = 4,
  };
  static constexpr int kNumStdTypes = 16;
  static constexpr int kNumStdGroups = 5;

  // One registration: its number and the list sizes at its start; all -1 when empty.
  struct RegistrationHandle {
    std::int32_t number = -1;
    std::int32_t typeCount = -1;
    std::int32_t groupCount = -1;
    bool isEmpty() const { return number < 0; }
  };

  // Registers the standard types and groups once; true.
  static bool init();
  // Nothing when not started; otherwise undoes the standard registration, deletes every type
  // and group and marks the manager not started.
  static void deInit();

  // Only while a registration is open, else null. The group or type is owned by the manager.
  static FileTypeGroupDescr* registerGroup(const char* name, const char* description);
  static FileTypeDescr* registerType(const char* name, const char* description,
                                     const char* extension, const FileTypeMacMagic& code);
  // Adds the extension when the type is registered.
  static void registerExtensionForType(const char* extension, const FileTypeDescr* type);
  // Deletes what the registration appended; nothing while one is open, for an empty handle or
  // one that is not the latest registration. Empties the handle.
  static void unregister(RegistrationHandle& handle);

  static FileTypeGroupDescr* getStdGroup(eStdGroupType group);
  // The group, or standard group 0 (the Unknown type's) when it is null.
  static const FileTypeGroupDescr* getGroupDescrFor(const FileTypeGroupDescr* group);

  // The standard types (by index, "Unknown" to "XML File") and groups (by eStdGroupType),
  // null while the manager is not started. Read on the main thread.
  static std::array<FileTypeDescr*, kNumStdTypes> s_stdTypes;
  static std::array<FileTypeGroupDescr*, kNumStdGroups> s_stdGroups;

 private:
  static RegistrationHandle openRegistration();
  static void closeRegistration(const RegistrationHandle& handle);
  static FileTypeDescr* findRegistered(const FileTypeDescr* type);  // caller holds the mutex

  static std::vector<std::unique_ptr<FileTypeDescr>> s_registeredTypes;
  static std::vector<std::unique_ptr<FileTypeGroupDescr>> s_registeredGroups;
  static bool s_initialized;
  static std::int32_t s_registrationCount;
  static std::int32_t s_currentRegistrationPosType;
  static std::int32_t s_currentRegistrationPosGroup;
  static RegistrationHandle s_stdRegistration;
};

}  // namespace ZV::GP
