/*
 * Moves the mouse pointer by handing the point, converted to CGFloat, to
 * CGWarpMouseCursorPosition.
 */
#include "ui/display/Cursor.h"

#include "platform/coregraphics/Display.h"

namespace ZV::UIA {

void Cursor::setCursorPos(const ZV::GP::Point& p)
{
    using platform::coregraphics::CGFloat;
    platform::coregraphics::CGWarpMouseCursorPosition({static_cast<CGFloat>(p.x), static_cast<CGFloat>(p.y)});
}

} // namespace ZV::UIA
