#include "zwl/Core/Lib.h"

#include "gp/diagnostics/Assertion.h"
#include "gp/region/Region.h"
#include "zwl/resource/ManagerContainer.h"

namespace ZV::ZWL {

std::unique_ptr<ManagerContainer> Lib::s_managerContainer;
bool Lib::s_initialized = false;
bool Lib::s_searchSkinDirectory = false;
bool Lib::s_useLegacyAlphaCompositing = false;
bool Lib::s_useFontHinting = false;

bool Lib::init() {
  ZV_GP_ASSERT(!s_initialized, nullptr);
  GP::Region::init();
  s_managerContainer = std::make_unique<ManagerContainer>();
  s_initialized = true;
  return true;
}

void Lib::deInit() {
  // The container is unlinked before it is deleted, so that code running during its
  // destruction (or after it) finds the library stopped rather than a half-deleted container.
  std::unique_ptr<ManagerContainer> container = std::move(s_managerContainer);
  container.reset();
  GP::Region::deInit();
  s_initialized = false;
}

} // namespace ZV::ZWL
