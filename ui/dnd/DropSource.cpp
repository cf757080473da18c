#include "ui/dnd/DropSource.h"

#include "gp/app/Timer.h"
#include "ui/event/MouseEventData.h"

#include <algorithm>

namespace ZV::UIA {

u32 DropSource::nowMs() { return static_cast<u32>(GP::Timer::convertTicksToMS(GP::Timer::getCurrentTicks())); }

int DropSource::handleDropSourceMouseEvent(u32 eventId, EventData* data)
{
    if (eventId < 1000 || eventId > 1099)
        return 0;
    switch (eventId) {
    case kEventMouseButton: {
        // A press without a payload is refused like any other: it disarms.
        auto const* button = static_cast<MouseButtonEventData const*>(data);
        if (button && m_enabled && button->button == kMouseButtonLeft && button->state != kMouseButtonUp
            && button->state != kMouseButtonDoubleClick && canDragStart(button->position)) {
            // 0 stands for "not armed": a press in the clock's first (or wrapped) millisecond
            // still arms the source.
            m_pressTime = std::max<u32>(nowMs(), 1);
            m_pressPosition = button->position;
            return 1;
        }
        m_pressTime = 0;
        return 0;
    }
    case kEventMouseDrag:
    case kEventMouseMove: {
        // Without a position nothing can be measured: not handled, the state unchanged.
        if (m_pressTime == 0 || !data)
            return 0;
        auto const* mouse = static_cast<MouseEventData const*>(data);
        long long const dx = static_cast<long long>(mouse->position.x) - m_pressPosition.x;
        long long const dy = static_cast<long long>(mouse->position.y) - m_pressPosition.y;
        if (dx * dx + dy * dy < 8)
            return 1;
        if (nowMs() - m_pressTime >= m_dragStartTimeout) {
            m_pressTime = 0;
            return 2;
        }
        return 1;
    }
    case kEventMouseLeave:
        m_pressTime = 0;
        return 0;
    default:
        return 0;
    }
}

} // namespace ZV::UIA
