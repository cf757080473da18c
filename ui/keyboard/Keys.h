#pragma once
// The key tables: for each macOS virtual key code its UI key code and a layout-independent scan
// value (the key's character on a US ANSI keyboard). Filled once at UI start-up from fixed
// entries and, for the keys with characters, from the keyboard layout active then (a later
// layout change is not picked up). Main thread; read-only after init.

#include "ui/keyboard/KeyCodes.h"

namespace ZV::UIA::DETAIL {

class Keys {
public:
    // Fills the tables once; a second call returns true at once.
    static bool init();
    // The tables keep their contents and stay marked initialised.
    static void deInit();
    // The key's UI code; stores its scan value. Keys above 255 are never passed.
    static u32 macOSToUIA(u32 virtualKey, u32& scan);

    static u32 s_VKeyToUIA[256];
    static u32 s_VKeyToUIAScan[256];
    static bool s_bInitialized;
};

} // namespace ZV::UIA::DETAIL
