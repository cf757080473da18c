/*
 * Forwards to the system cache's bundle of the running module, unchanged.
 */
#include "gp/app/DSOHandle.h"

#include "commons/system/current_bundle.h"

namespace ZV::GP {

platform::foundation::Bundle const* getCurrentDSOHandle() { return zv::system::get_current_dso_handle(); }

} // namespace ZV::GP
