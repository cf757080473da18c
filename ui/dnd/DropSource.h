#pragma once
// Decides from a stream of mouse events when a press on something draggable has become a drag:
// a single left press that the owner accepts arms the source; a move of at least about three
// pixels (squared distance 8) no sooner than the start timeout after the press starts the drag.
// Time is the platform timer's milliseconds. Main thread only.

#include "gp/geometry/Point.h"
#include "ui/event/EventData.h"

namespace ZV::UIA {

class DropSource {
public:
    DropSource() = default;
    virtual ~DropSource() = default;

    // May a drag start at this point (view coordinates)?
    virtual bool canDragStart(GP::Point const& point) const = 0;
    virtual void setDragStartTimeout(u32 milliseconds) { m_dragStartTimeout = milliseconds; }

    // For ids 1000 to 1099 (the payload a MouseButtonEventData for 1000, else a MouseEventData):
    // 0 not armed or not handled, 1 armed and watching, 2 start the drag now (the source is then
    // disarmed). A release, a refused press (also one without a payload) and a leave (1005, with
    // or without a payload) disarm.
    int handleDropSourceMouseEvent(u32 eventId, EventData* data);

    void setEnabled(bool enabled) { m_enabled = enabled; }
    bool isEnabled() const { return m_enabled; }
    bool isArmed() const { return m_pressTime != 0; }

private:
    static u32 nowMs();

    GP::Point m_pressPosition;
    u32 m_pressTime = 0; // 0: not armed
    u32 m_dragStartTimeout = 0;
    bool m_enabled = true;
};

} // namespace ZV::UIA
