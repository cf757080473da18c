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

    // The wheel's sensitivity in the Cocoa view: UI wheel units per line, across and down.
    static constexpr double s_iCocoaScrollSensX = 0.33333;
    static constexpr double s_iCocoaScrollSensY = 0.8;
};

} // namespace ZV::UIA
