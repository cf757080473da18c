#pragma once
// The platform library's start and stop: the language of its texts, the application's identity
// and the services (system information, file types, device notifications, volumes,
// authentication). Main thread only.
#include "gp/filetypes/FileTypeMacMagic.h"

namespace ZV::GP {

class Lib {
 public:
  // Chooses the language of the library's texts ("" or null: the user's preferred language).
  // Before init.
  static void initLocale(const char* locale);
  // Records the creator code and, when not null, the application's name, then starts the
  // services in order. A service that throws or fails to start stops every service again and
  // makes init return false. A second init without deInit is a failed assertion (the program
  // ends).
  static bool init(FileTypeMacMagic creator, const char* name);
  // Stops the services in reverse order; tolerates services never started.
  static void deInit();

  static bool s_bInitialized;
  static bool s_bInitializeDeviceNotifications;
};

}  // namespace ZV::GP
