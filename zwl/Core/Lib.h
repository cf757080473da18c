#pragma once
// Start and stop of the widget library: its one service object, the manager container, and
// the platform's region pool. Main thread only.
#include <memory>

namespace ZV::ZWL {

class ManagerContainer;

class Lib {
public:
  // Starts the region pool and creates the container (with the style-sheet manager and its
  // built-in default sheet). Starting twice fails an assertion. Always true.
  static bool init();
  // Deletes the container and stops the region pool. Safe while widgets, regions or picture
  // handles still live: regions keep their pool packets until their last item goes, and
  // picture handles made by the container resolve to nothing once it is gone. Does not test
  // whether the library was started.
  static void deInit();
  static bool isInitialized() { return s_initialized; }

  // The container; null before init and after deInit.
  static ManagerContainer* getManagerContainer() { return s_managerContainer.get(); }

  // Whether resource lookup may use a skin folder outside the bundle's resources. Only the
  // container's first resource lookup reads it.
  static bool getSearchSkinDirectory() { return s_searchSkinDirectory; }
  static void setSearchSkinDirectory(bool search) { s_searchSkinDirectory = search; }

  static bool isSetUseLegacyAlphaCompositing() { return s_useLegacyAlphaCompositing; }
  static bool isFontHintingEnabled() { return s_useFontHinting; }

private:
  static std::unique_ptr<ManagerContainer> s_managerContainer;
  static bool s_initialized;
  static bool s_searchSkinDirectory;
  static bool s_useLegacyAlphaCompositing;
  static bool s_useFontHinting;
};

} // namespace ZV::ZWL
