/*
 * Passes a widget's left-button mouse events to the drop source before the widget sees them; once
 * a drag starts, clears the pane's over and down widgets and runs the drag-began function.
 */
#include "zwl/widget/DragDropSource.h"

#include "ui/event/EventIds.h"
#include "zwl/widget/Pane.h"

namespace ZV::ZWL {

bool DragDropSource::canDragStart(GP::Point const& point) const { return m_canDragStart && m_canDragStart(point); }

int DragDropSource::handleDragDropSourceMouse(unsigned id, UIA::MouseEventData* data, Pane* pane)
{
    switch (id) {
    // Leave and release reach the source, yet they are never kept from the widget.
    case UIA::kEventMouseLeave:
        handleDropSourceMouseEvent(UIA::kEventMouseLeave, data);
        return kNotHandled;
    case kWidgetMousePress + UIA::kMouseButtonLeft:
        return handleDropSourceMouseEvent(UIA::kEventMouseButton, data);
    case kWidgetMouseRelease + UIA::kMouseButtonLeft:
        handleDropSourceMouseEvent(UIA::kEventMouseButton, data);
        return kNotHandled;
    case kWidgetMouseDrag + UIA::kMouseButtonLeft:
        switch (handleDropSourceMouseEvent(UIA::kEventMouseDrag, data)) {
        case kConsumed:
            return kConsumed;
        case kDragStarted:
            // With a null pane or payload that step is skipped; kDragStarted is still returned.
            if (pane)
                pane->resetOverAndDown();
            if (m_dragBegan && data)
                m_dragBegan(*data);
            return kDragStarted;
        default:
            return kNotHandled;
        }
    default:
        return kNotHandled;
    }
}

} // namespace ZV::ZWL
