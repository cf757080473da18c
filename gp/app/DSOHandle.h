#pragma once

namespace platform::foundation {
class Bundle;
}

namespace ZV::GP {

// The bundle of the running module (zv::system::get_current_dso_handle): null when the program
// lies in no bundle. Owned by that cache; main thread on first use.
platform::foundation::Bundle const* getCurrentDSOHandle();

} // namespace ZV::GP
