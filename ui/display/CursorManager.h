#pragma once
// The standard mouse cursors, addressed by number (the widget library uses the numbers), and
// the system cursor. Main thread only.

namespace ZV::UIA {

class CursorManager {
public:
    enum { kStdCursorCount = 17, kBlankCursor = 12 };

    // Once until deInit: builds the table. True.
    static bool init();
    // Releases the blank cursor, the only one the manager owns.
    static void deInit();
    // Makes the cursor (an NSCursor*) the system cursor; null shows the arrow.
    static void setSystemCursor(void* cursor);
    static void resetSystemCursor();
    // The handle of standard cursor n (0 to 16), null outside or before init.
    static void* getStdCursor(int n);

    static void* s_hStdCursors[kStdCursorCount];
};

} // namespace ZV::UIA
