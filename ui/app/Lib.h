#pragma once
// Start and stop of the UI library's global services, in order: the key tables, menus, windows,
// cursors, the async event registry. A service that fails (or throws) undoes all of them. Main thread.

namespace ZV::UIA {

class Lib {
public:
    static bool init();
    static void deInit();
    static bool isInitialized() { return s_bInitialized; }

    static bool s_bInitialized;
};

} // namespace ZV::UIA
