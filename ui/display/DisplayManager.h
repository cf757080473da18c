#pragma once
// The displays and their combined bounds, rebuilt when the display configuration changes; the
// application gets event 10005 one second after each change notice. Main thread only.

#include "gp/geometry/Rect.h"

#include <vector>

namespace ZV::UIA {

struct Display {
    ZV::GP::Rect frame;        // top-down screen coordinates
    ZV::GP::Rect visibleFrame;
    bool highResolution = false;
    bool valid = true;
};

class DisplayManager {
public:
    // Once until deInit: watches the configuration and builds the list; true when not empty.
    static bool init();
    static void deInit();
    static void onDisplayChange();
    static void detectVerticalLayout();

    static std::vector<Display> const& getDisplays() { return s_collDisplays; }
    static ZV::GP::Rect const& getDisplayBounds() { return s_rectDisplayBounds; }
    static bool isVerticalLayout() { return s_bVerticalDisplays; }

    static std::vector<Display> s_collDisplays;
    static ZV::GP::Rect s_rectDisplayBounds;
    static bool s_bVerticalDisplays;
};

} // namespace ZV::UIA
