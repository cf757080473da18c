/*
 * Starts the library for an application and stops it again. init records the creator and name,
 * then starts system information, file types, device notifications when enabled, and volumes, in
 * that order. A throw or a false start runs deInit and returns false. Authentication starts last,
 * only after all the rest.
 */
#include "gp/src/Common/Init_GP.h"

#include "gp/app/Application.h"
#include "gp/app/Registry.h"
#include "gp/diagnostics/Assertion.h"
#include "gp/diagnostics/DebugTrace.h"
#include "gp/filetypes/FileTypeManager.h"
#include "gp/gettext/GetText.h"
#include "gp/system/SystemInfo.h"
#include "gp/volumes/VolumeManager.h"

namespace ZV::GP {

bool Lib::s_bInitialized = false;
bool Lib::s_bInitializeDeviceNotifications = true;

void Lib::initLocale(const char* locale) { GetTextLoader::initLocale(locale); }

bool Lib::init(FileTypeMacMagic creator, const char* name) {
  if (s_bInitialized) Assertion::DoFail("gp/src/Common/Init_GP", 55, nullptr);

  Application::setSignature(creator);
  if (name != nullptr) Application::setName(name);
  Assertion::setSilent(false);

  bool started = true;
  try {
    SystemInfo::init();
    FileTypeManager::init();
    // The volume manager starts only after notifications succeed, or directly when notifications
    // are turned off.
    if (s_bInitializeDeviceNotifications) started = DeviceNotification::init();
    if (started) VolumeManager::init();
  } catch (...) {
    started = false;
  }
  if (!started) {
    deInit();
    return false;
  }

  Authentication::init();
  s_bInitialized = true;
  return true;
}

void Lib::deInit() {
  Registry::deInit();
  FileTypeManager::deInit();
  VolumeManager::deInit();
  DeviceNotification::deInit();
  Authentication::deInit();
  SystemInfo::deInit();
  Assertion::setSilent(true);
  DebugTrace::clearGroupFilter();
  s_bInitialized = false;
}

}  // namespace ZV::GP
