// Input routing: hit testing, the over, entered and down widgets, presses, releases, clicks,
// drags, the wheel, keys, focus and the input widget.
//
// Every widget an event is dispatched to is held by a shared pointer for the dispatch: a handler
// (a button's clicked slot) may remove the widget, or the overlay holding it, from the tree.

#include "zwl/widget/Pane.h"

#include <cmath>

namespace ZV::ZWL {

namespace {

// Gives the position relative to the widget's absolute origin, for example (20, 30) over a widget
// at (10, 10) gives (10, 20); without a widget it gives the default point.
GP::Point localTo(Widget const* widget, GP::Point const& position)
{
    if (!widget)
        return {};
    GP::Point const origin = widget->getAbsolutePos();
    return {position.x - origin.x, position.y - origin.y};
}

// Half-open test: the right and bottom edges are outside, and an empty rect contains no point.
bool contains(GP::Rect const& rect, GP::Point const& point)
{
    return !rect.isEmpty() && point.x >= rect.left && point.x < rect.right && point.y >= rect.top && point.y < rect.bottom;
}

constexpr std::uint64_t kFlagsHittable = Widget::kFlagsShown | Widget::kFlagsEnabled;

} // namespace

// ---- events ----

bool Pane::onEvent(UIA::u32 id, UIA::EventData* data)
{
    // A null payload is no event; it is not passed on to any handler.
    if (!data)
        return false;
    if (id >= 1000 && id <= 1099)
        return onMouse(id, data);
    // Only key down and up carry a KeyEventData; the other ids of the key range (text, marked
    // text, modifiers, commands) have payloads of their own and are not keys.
    if (id == UIA::kEventKeyDown || id == UIA::kEventKeyUp)
        return onKey(id, *static_cast<UIA::KeyEventData*>(data));
    return false;
}

// Returns true for every id once a root exists, including ids that no case handles.
bool Pane::onMouse(UIA::u32 id, UIA::EventData* data)
{
    if (!m_root || !data)
        return false;
    // Every mouse payload is a MouseEventData (the button and wheel payloads extend it).
    auto& mouse = *static_cast<UIA::MouseEventData*>(data);
    m_lastMousePosition = mouse.position;

    // A leave has no target: hit stays unfiltered with no widget, so the leave goes to whoever is
    // entered.
    HitResult hit{false, nullptr};
    if (id != UIA::kEventMouseLeave)
        hit = filterMouseEventAndLocateTarget(id, mouse);
    std::shared_ptr<Widget> const& target = hit.second;
    // The local position is taken from the hit widget before any rewrite of the id, and is only
    // used for presses.
    GP::Point const local = localTo(target.get(), m_lastMousePosition);

    // A filtered hit while no widget holds the buttons is treated as the mouse leaving: the
    // entered widget gets a leave and the filtering widget gets nothing.
    if (!m_down && hit.first)
        id = UIA::kEventMouseLeave;

    switch (id) {
    case UIA::kEventMouseButton: {
        auto const& button = *static_cast<UIA::MouseButtonEventData*>(data);
        if (button.state == UIA::kMouseButtonUp)
            onMouseButtonReleasedEvent(target, button);
        else
            onMouseButtonPressedEvent(button, target, local);
        break;
    }
    case UIA::kEventMouseDrag:
        onMouseDrag(target, mouse);
        break;
    case UIA::kEventMouseMove:
        checkMouseLeaveEnter(target.get(), m_lastMousePosition, mouse.modifiers);
        if (m_over) {
            UIA::MouseEventData move;
            move.position = localTo(m_over, m_lastMousePosition);
            move.modifiers = mouse.modifiers;
            dispatchMouse(*m_over, UIA::kEventMouseMove, move);
        }
        break;
    case UIA::kEventMouseWheel:
        onMouseWheel(target, *static_cast<UIA::MouseWheelEventData*>(data));
        break;
    // An enter only sets the over widget; the enter event itself is dispatched by the next move
    // through checkMouseLeaveEnter.
    case UIA::kEventMouseEnter:
        setOverWidget(target.get());
        break;
    case UIA::kEventMouseRelativeMove:
        if (m_over)
            dispatchMouse(*m_over, UIA::kEventMouseRelativeMove, mouse);
        break;
    case UIA::kEventMouseLeave:
        checkMouseLeaveEnter(nullptr, m_lastMousePosition, mouse.modifiers);
        m_doubleClickSeen = false;
        break;
    default:
        break;
    }
    return true;
}

void Pane::dispatchMouse(Widget& widget, unsigned id, UIA::MouseEventData& data)
{
    // The widget is held for the whole dispatch; without a shared pointer it is not dispatched at
    // all.
    std::shared_ptr<Widget> const keep = keepAlive(&widget);
    if (!keep)
        return;
    if (keep->handleDragDropSourceMouse(id, &data, this) == DragDropSource::kNotHandled)
        keep->onMouse(id, data);
}

// ---- hit testing ----

// Mouse events and drag requests find their widget the same way; only the widget's filter differs.
template <typename Filter>
bool Pane::tryHit(Widget& widget, GP::Point const& point, Filter const& filter, Pane::HitResult& result)
{
    // The filter runs before the inside test, so a widget may claim a point outside its clip; its
    // children are tried only when the point is inside.
    if (!widget.hasFlags(kFlagsHittable))
        return false;
    bool const inside = contains(widget.getClipRect(), point);
    std::shared_ptr<Widget> self = widget.shared_from_this();
    if (filter(widget, inside)) {
        result = {true, std::move(self)};
        return true;
    }
    if (!inside)
        return false;
    Widget::Children const& ordered = widget.getChildrenByZIndex();
    // Children are tried from the highest z-index down. The bound is checked again on each step
    // because ordered refers to the widget's own list, which the recursion's filters run against.
    for (std::size_t i = ordered.size(); i-- > 0;) {
        if (i >= ordered.size())
            continue;
        std::shared_ptr<Widget> const child = ordered[i];
        if (tryHit(*child, point, filter, result))
            return true;
    }
    // Inside with no child claiming the point: the widget itself is the target, unfiltered, and
    // the search stops.
    result = {false, std::move(self)};
    return true;
}

template <typename Filter>
Pane::HitResult Pane::locateTarget(GP::Point const& point, Filter const& filter)
{
    HitResult result{false, nullptr};
    // Overlays are tried newest first, and each is held by a copy for its walk; only when none
    // decides is the root tried.
    for (std::size_t i = m_overlays.size(); i-- > 0;) {
        std::shared_ptr<Widget> const overlay = m_overlays[i];
        if (tryHit(*overlay, point, filter, result))
            return result;
    }
    if (m_root) {
        std::shared_ptr<Widget> const root = m_root;
        // When the root does not decide either, the result stays unfiltered with no widget.
        tryHit(*root, point, filter, result);
    }
    return result;
}

Pane::HitResult Pane::filterMouseEventAndLocateTarget(unsigned id, UIA::MouseEventData const& data)
{
    return locateTarget(data.position,
                        [&](Widget& widget, bool inside) { return widget.filterMouseEvent(inside, id, data); });
}

Pane::HitResult Pane::filterDragDropRequestEventAndLocateTarget(unsigned id, UIA::DragDropRequestEventData const& data)
{
    return locateTarget(data.position,
                        [&](Widget& widget, bool inside) { return widget.filterDragDropRequestEvent(inside, id, data); });
}

// ---- over, entered and down widgets ----

void Pane::setOverWidget(Widget* widget)
{
    if (widget == m_over)
        return;
    // A widget that cannot show hover is not repainted when the mouse moves on or off it.
    if (m_over && m_over->hasFlags(Widget::kFlagCanOver))
        m_over->setInvalid(0);
    m_over = widget;
    if (widget && widget->hasFlags(Widget::kFlagCanOver | Widget::kFlagsEnabled))
        widget->setInvalid(0);
}

void Pane::setDownWidget(Widget* widget)
{
    if (widget == m_down)
        return;
    // Both the old and the new down widget are repainted, since being down changes how they look.
    if (m_down)
        m_down->setInvalid(0);
    m_down = widget;
    if (widget)
        widget->setInvalid(0);
}

void Pane::setOver(std::shared_ptr<Widget> const& widget) { setOverWidget(widget.get()); }

void Pane::setDown(std::shared_ptr<Widget> const& widget) { setDownWidget(widget.get()); }

void Pane::resetOverAndDown()
{
    if (m_over && m_over->hasFlags(Widget::kFlagCanOver))
        m_over->setInvalid(0);
    m_over = nullptr;
    if (m_down)
        m_down->setInvalid(0);
    m_down = nullptr;
}

void Pane::cancelMouseCapture()
{
    if (m_down) {
        std::shared_ptr<Widget> const receiver = keepAlive(m_down);
        // The states are copied because the release handlers may change them; the loop also stops
        // as soon as the receiver is gone. No click is sent.
        std::array<bool, 5> const held = m_buttonStates;
        for (int i = 0; i < 5 && receiver; ++i) {
            if (!held[i])
                continue;
            UIA::MouseButtonEventData up;
            up.position = localTo(receiver.get(), m_lastMousePosition);
            up.button = static_cast<UIA::u32>(i);
            up.state = UIA::kMouseButtonUp;
            dispatchMouse(*receiver, kWidgetMouseRelease + i, up);
        }
    }
    m_doubleClickSeen = false;
    clearButtonStates();
    setOverWidget(nullptr);
    setDownWidget(nullptr);
}

// The over widget always follows the target, but the leave and enter events go out only when it
// differs from the entered widget. The leave goes first, with positions local to each receiver.
void Pane::checkMouseLeaveEnter(Widget* target, GP::Point const& position, UIA::u32 modifiers)
{
    setOverWidget(target);
    if (m_over == m_entered)
        return;
    if (m_entered) {
        std::shared_ptr<Widget> const left = keepAlive(m_entered);
        if (left) {
            UIA::MouseEventData leave;
            leave.position = localTo(left.get(), position);
            leave.modifiers = modifiers;
            dispatchMouse(*left, UIA::kEventMouseLeave, leave);
        }
    }
    m_entered = m_over;
    if (m_entered) {
        UIA::MouseEventData enter;
        enter.position = localTo(m_entered, position);
        enter.modifiers = modifiers;
        dispatchMouse(*m_entered, UIA::kEventMouseEnter, enter);
    }
}

// Index 0 is never set by a press, so in practice the lowest held button is 1 or above; -1 means
// nothing is held.
int Pane::lowestButtonState() const
{
    for (int i = 0; i < 5; ++i)
        if (m_buttonStates[i])
            return i;
    return -1;
}

void Pane::clearButtonStates() { m_buttonStates.fill(false); }

// ---- buttons, drags and the wheel ----

void Pane::onMouseButtonPressedEvent(UIA::MouseButtonEventData const& data, std::shared_ptr<Widget> const& target,
                                     GP::Point const& local)
{
    // Button values index the five states; anything else is no button of ours.
    if (!target || !target->isEnabled() || data.button == 0 || data.button >= m_buttonStates.size())
        return;
    // Only the first press of a sequence moves the focus, the input and the down widget, and
    // clears the states. A further press while a widget is down goes to that widget, not to the
    // one under the mouse.
    if (!m_down) {
        changeFocus(*target);
        setInput(target);
        setDownWidget(target.get());
        clearButtonStates();
    }
    m_buttonStates[data.button] = true;
    setOverWidget(target.get());

    // The press goes to the down widget, which for a later press may differ from the target.
    std::shared_ptr<Widget> const down = keepAlive(m_down);
    if (!down)
        return;
    UIA::MouseButtonEventData press;
    press.position = local;
    press.modifiers = data.modifiers;
    press.button = data.button;
    press.state = data.state;
    dispatchMouse(*down, kWidgetMousePress + data.button, press);
    // The flag records a double click since the last press. The double click follows the press
    // only if the press handler left the same widget down.
    m_doubleClickSeen = false;
    if (data.state == UIA::kMouseButtonDoubleClick && m_down == down.get()) {
        UIA::MouseButtonEventData doubleClick = press;
        dispatchMouse(*down, kWidgetMouseDoubleClick + data.button, doubleClick);
        m_doubleClickSeen = true;
    }
}

void Pane::onMouseButtonReleasedEvent(std::shared_ptr<Widget> const& target, UIA::MouseButtonEventData const& data)
{
    // Without a down widget the release goes to the target; with nothing held it then dispatches
    // nothing.
    std::shared_ptr<Widget> const receiver = m_down ? keepAlive(m_down) : target;
    if (!receiver) {
        m_doubleClickSeen = false;
        clearButtonStates();
        return;
    }
    // The over widget moves to the target first, so releasing over another widget gives no click.
    // Each held button is released in index order, whichever button went up.
    setOverWidget(target.get());
    std::array<bool, 5> const held = m_buttonStates;
    for (int i = 0; i < 5; ++i) {
        if (!held[i])
            continue;
        UIA::MouseButtonEventData up;
        up.position = localTo(receiver.get(), m_lastMousePosition);
        up.modifiers = data.modifiers;
        up.button = static_cast<UIA::u32>(i);
        up.state = UIA::kMouseButtonUp;
        dispatchMouse(*receiver, kWidgetMouseRelease + i, up);
        // The handler of the release may have removed the widget: then it is no longer the
        // over and down widget and gets no click.
        if (m_over == receiver.get() && m_down == receiver.get() && !m_doubleClickSeen) {
            UIA::MouseButtonEventData click = up;
            dispatchMouse(*receiver, kWidgetMouseClick + i, click);
        }
    }
    // Any release ends the whole capture: the down widget and every held state are cleared.
    m_doubleClickSeen = false;
    setDownWidget(nullptr);
    clearButtonStates();
}

void Pane::onMouseDrag(std::shared_ptr<Widget> const& target, UIA::MouseEventData const& data)
{
    // With a widget down, drags go to it in its own coordinates. For example, a down widget at
    // (10, 10) and the mouse at (110, 30) give (100, 20).
    if (m_down) {
        std::shared_ptr<Widget> const down = keepAlive(m_down);
        if (!down)
            return;
        // The down widget is repainted when the mouse is off it, so it can show the press as
        // released.
        if (target != down)
            down->setInvalid(0);
        // The over widget follows the mouse during a capture only for widgets with this flag.
        if (target && down->hasFlags(Widget::kFlagOverWhileDown))
            setOverWidget(target.get());
        int const i = lowestButtonState();
        if (i < 0)
            return;
        UIA::MouseEventData drag;
        drag.position = localTo(down.get(), m_lastMousePosition);
        drag.modifiers = data.modifiers;
        dispatchMouse(*down, kWidgetMouseDrag + i, drag);
        return;
    }
    // Without a down widget, a drag with a held state goes to the over widget instead. Only the
    // lowest held button is reported.
    int const i = lowestButtonState();
    if (i < 0)
        return;
    if (target)
        setOverWidget(target.get());
    if (!m_over)
        return;
    UIA::MouseEventData drag;
    drag.position = localTo(m_over, m_lastMousePosition);
    drag.modifiers = data.modifiers;
    dispatchMouse(*m_over, kWidgetMouseDrag + i, drag);
}

void Pane::onMouseWheel(std::shared_ptr<Widget> const& target, UIA::MouseWheelEventData const& data)
{
    // The wheel is ignored while a widget holds the buttons, and for any axis other than 0 and 1.
    if (!target || m_down || data.axis > 1)
        return;
    double& remainder = m_wheelRemainders[data.axis];
    // In doubles: the negated delta of the most negative int32 does not fit an int32.
    double const amount = -static_cast<double>(data.delta) / UIA::MouseWheelEventData::getDeltaUnit();
    // A change of direction drops what was left over of the other direction.
    double const sum = std::signbit(amount) == std::signbit(remainder) ? remainder + amount : amount;
    // The running sum is kept whole when it is under one step. For example, deltas of -500 twice
    // give 0.5 and then 1.0; only the second sends a step.
    remainder = sum;
    if (std::fabs(sum) < 1.0)
        return;
    // Truncation rounds toward zero, so the remainder keeps the sign of the sum. For example, 2.5
    // sends 2 and keeps 0.5.
    double const whole = std::trunc(sum);
    remainder = sum - whole;
    UIA::MouseWheelEventData wheel;
    wheel.position = localTo(target.get(), m_lastMousePosition);
    wheel.modifiers = data.modifiers;
    wheel.delta = static_cast<std::int32_t>(whole);
    wheel.axis = data.axis;
    // The target is already held by the caller's hit result, so it is called directly, without the
    // drag source.
    target->onWheel(wheel);
}

// ---- keys, focus and input ----

bool Pane::onKey(UIA::u32 id, UIA::KeyEventData const& data)
{
    // Walks from first up through the parents, holding each widget in turn. Widgets lacking the
    // role or the enabled flag are skipped, but the walk goes on upward.
    auto const offer = [&](Widget* first, std::uint64_t role) {
        for (std::shared_ptr<Widget> widget = keepAlive(first); widget; widget = keepAlive(widget->getParent())) {
            if (widget->hasFlags(role | Widget::kFlagsEnabled) && widget->onKey(id, data))
                return true;
        }
        return false;
    };
    if (offer(m_input, Widget::kFlagKeyInput))
        return true;
    // The focus chain is offered only what the input chain declined, and only while focus keys are
    // on.
    return m_focusKeys && offer(m_focus, Widget::kFlagKeyFocus);
}

void Pane::changeFocus(Widget& widget)
{
    Widget* focus = &widget;
    while (focus && !focus->hasFlags(Widget::kFlagKeyFocus))
        focus = focus->getParent();
    // Nothing changes when the nearest focus ancestor already has the focus. When no ancestor can
    // take focus, the current focus is dropped.
    if (focus && focus != m_focus) {
        if (m_focus)
            m_focus->setInvalid(0);
        m_previousFocus = m_focus;
        m_focus = focus;
        focus->setInvalid(0);
        setKeyFocus();
    } else if (!focus && m_focus) {
        killFocus();
    }
}

void Pane::setInput(std::shared_ptr<Widget> const& widget)
{
    if (widget.get() == m_input)
        return;
    // The nearest key-input widget, else (none has the bit) the root of the walk.
    Widget* candidate = widget.get();
    // The walk stops at the first key-input widget, or at the topmost ancestor when none has the
    // bit.
    while (candidate && !candidate->hasFlags(Widget::kFlagKeyInput) && candidate->getParent())
        candidate = candidate->getParent();
    if (candidate == m_input)
        return;
    // The widget found must be enabled and take key input; otherwise the input is cleared, which
    // is how a press elsewhere ends text input.
    Widget* input = candidate && candidate->hasFlags(Widget::kFlagKeyInput | Widget::kFlagsEnabled) ? candidate : nullptr;
    std::shared_ptr<Widget> const old = keepAlive(m_input);
    std::shared_ptr<Widget> const added = keepAlive(input);
    // The new input is stored before any handler runs, so onInput sees the state after the change.
    // The old and new widgets stay held while their handlers run.
    m_input = input;
    setModalKeyInput(input != nullptr);
    if (old) {
        old->setInvalid(0);
        old->onInput();
    }
    if (added) {
        // A new input widget also moves the focus to its nearest key-focus ancestor.
        changeFocus(*added);
        added->setInvalid(0);
        added->onInput();
    }
}

void Pane::onWidgetRemoved(Widget& widget)
{
    if (m_entered == &widget)
        m_entered = nullptr;
    if (m_root.get() == &widget)
        m_root.reset();
    // The over widget is forgotten whichever widget leaves.
    m_over = nullptr;
    if (m_down == &widget) {
        widget.setInvalid(0);
        m_down = nullptr;
    }
    if (m_focus == &widget) {
        // The focus is cleared before the hand-off, so changeFocus records no previous focus, and
        // the removed widget never becomes the previous one.
        m_focus = nullptr;
        if (Widget* parent = widget.getParent())
            changeFocus(*parent);
    }
    if (m_previousFocus == &widget)
        m_previousFocus = nullptr;
    if (m_input == &widget)
        m_input = nullptr;
    // A pending timer of the removed widget keeps its entry with its count set to zero.
    auto const timer = m_timers.find(&widget);
    if (timer != m_timers.end())
        timer->second = 0;
    removeOverlayWidget(widget);
}

} // namespace ZV::ZWL
