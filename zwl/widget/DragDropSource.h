#pragma once
// The drag-source side of a widget: sees each widget mouse event before the widget does and can
// turn a left-button drag into a system drag. Without a can-drag-start function nothing is ever
// armed, so every event passes through.

#include "gp/geometry/Point.h"
#include "ui/dnd/DropSource.h"
#include "ui/event/MouseEventData.h"

#include <functional>

namespace ZV::ZWL {

class Pane;

class DragDropSource : public UIA::DropSource {
public:
    // Results of handleDragDropSourceMouse.
    enum : int { kNotHandled = 0, kConsumed = 1, kDragStarted = 2 };

    DragDropSource() = default;
    ~DragDropSource() override = default;

    // The can-drag-start function's answer; false without one.
    bool canDragStart(GP::Point const& point) const override;

    // For the widget mouse ids (100002 left press, 100008 left up, 100026 left drag, 1005 leave);
    // data is the widget-level payload (a MouseButtonEventData for presses and releases). A result
    // other than kNotHandled keeps the event from the widget's onMouse. On kDragStarted the pane
    // has forgotten its over and down widgets and the drag-began function has run.
    int handleDragDropSourceMouse(unsigned id, UIA::MouseEventData* data, Pane* pane);

    void setDragBeganFunction(std::function<void(UIA::MouseEventData const&)> function) { m_dragBegan = std::move(function); }
    void setCanDragStartFunction(std::function<bool(GP::Point const&)> function) { m_canDragStart = std::move(function); }

private:
    std::function<void(UIA::MouseEventData const&)> m_dragBegan;
    std::function<bool(GP::Point const&)> m_canDragStart;
};

} // namespace ZV::ZWL
