#pragma once
// The list of live panes. Main thread only.

#include <vector>

namespace ZV::ZWL {

class Pane;

class DesignWidget {
public:
    static void paneCreated(Pane* pane);
    // Removes every occurrence of the pane.
    static void paneDestroyed(Pane* pane);

    static std::vector<Pane*> s_ActivePanes;
};

} // namespace ZV::ZWL
