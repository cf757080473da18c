#pragma once
// The mouse pointer's position. Main thread only.

#include "gp/geometry/Point.h"

namespace ZV::UIA {

class Cursor {
public:
    // Moves the pointer to p in global display coordinates (top-left origin). Whether the
    // system moved it is not reported.
    static void setCursorPos(const ZV::GP::Point& p);
};

} // namespace ZV::UIA
