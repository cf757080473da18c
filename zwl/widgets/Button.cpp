/*
 * Mouse, key and timer events drive the button's signals. One widget timer serves both the hover
 * delay and auto-repeat, and onTimer tells them apart by checking m_hoverPending first. A left
 * press or double click arms the timer with the pane's interval 0. Each tick after that re-arms it
 * with interval 1 while the button is down. A release or click stops it with setTimer(0). Each
 * handler that emits first locks a shared_ptr to the button, so a slot that drops the last outside
 * owner cannot free it mid-handler.
 */
#include "zwl/widgets/Button.h"

#include "zwl/draw/PaintContext.h"
#include "zwl/widget/Pane.h"

#include <memory>

namespace ZV::ZWL {

namespace {

// Event ids that onMouse switches on: each is a base widget mouse event id offset by a mouse
// button number.
constexpr unsigned kLeftPress = kWidgetMousePress + UIA::kMouseButtonLeft;
constexpr unsigned kLeftRelease = kWidgetMouseRelease + 1;
constexpr unsigned kLeftClick = kWidgetMouseClick + 1;
constexpr unsigned kRightClick = kWidgetMouseClick + 2;
constexpr unsigned kLeftDoubleClick = kWidgetMouseDoubleClick + UIA::kMouseButtonLeft;
// onKey compares the key bits under the code mask with kKeyReturn, and passes on only the bits
// under the modifier mask as the signal state.
constexpr UIA::u32 kKeyCodeMask = 0x1FFFF;
constexpr UIA::u32 kKeyReturn = 5;
constexpr UIA::u32 kKeyModifierMask = 0xFF000000;

} // namespace

Button::Button() = default;

zv::symbol Button::getClass() const
{
    // A function-local static, so the symbol is built once on first call and the same value is
    // returned after that.
    static zv::symbol const s_class("Button");
    return s_class;
}

Button& Button::style(std::string const& text, char const* styleName)
{
    setCanOver(true);
    // The panel and dye mask cover the whole size. The text rect is inset by the margins: a size
    // of 100 by 30 with margins of 2 gives {2, 2, 98, 28}.
    setPainter([](Button const& button, PaintContext& context) {
        GP::Point const size = button.getSize();
        Margin const& margin = button.getMargin();
        GP::Rect const panel{0, 0, size.x, size.y};
        button.getDrawer().drawPanelRect(button, panel, eRoleBackground, context);
        button.getDrawer().drawDyeMask(button, panel, context);
        GP::Rect const inner{margin.left, margin.top, size.x - margin.right, size.y - margin.bottom};
        button.getDrawer().drawTextItemInRect(button, button.getText(), inner, context, button.getTextRotation());
    });
    setInvalid(0);
    styleDefault(styleName);
    setText(text);
    return *this;
}

int Button::commonInterval(int index) const
{
    // A button outside any pane gets 0. That is the same value that release and click pass to
    // setTimer to stop the timer.
    Pane const* pane = getPane();
    return pane ? pane->getCommonTimeInterval(index) : 0;
}

void Button::clearHover()
{
    // Only a pending hover emits, so hovered goes out at most once per entering.
    if (!m_hoverPending)
        return;
    m_hoverPending = false;
    m_hovered();
}

// Every branch settles the button's own state before its first signal: a slot may destroy the
// button, which `self` keeps alive until the branch is done.
void Button::onMouse(unsigned id, UIA::MouseEventData const& data)
{
    // Held until the switch ends: slots of any signal below may drop every other owner of the
    // button.
    std::shared_ptr<Widget> const self = weak_from_this().lock();
    switch (id) {
    case UIA::kEventMouseEnter:
        // A delay below 1 starts no hover timer and so never emits hovered.
        if (m_hoverDelay >= 1) {
            m_hoverPending = true;
            setTimer(m_hoverDelay);
        }
        m_mouseEntered();
        break;
    case UIA::kEventMouseLeave:
        m_doubleClickSeen = false;
        // Only a pending hover stops the timer here. During a press the hover is already cleared,
        // so leaving keeps the repeat timer running.
        if (m_hoverPending) {
            m_hoverPending = false;
            setTimer(0);
        }
        m_mouseLeft();
        break;
    case kLeftPress: {
        m_doubleClickSeen = false;
        // Emitting hovered before rearming the timer replaces the hover countdown with the repeat
        // delay. It also means slots see hovered before pressed.
        clearHover();
        setTimer(commonInterval(0));
        tSignalData const press{data.modifiers, true, false};
        m_pressed(&press, data.position);
        break;
    }
    case kLeftRelease:
        clearHover();
        setTimer(0);
        m_doubleClickSeen = false;
        m_released();
        break;
    case kLeftClick: {
        clearHover();
        setTimer(0);
        // The double-click flag is copied into the data before it is cleared. Slots thus see
        // whether a double click came after the last press, release or leave.
        tSignalData const click{data.modifiers, true, m_doubleClickSeen};
        m_doubleClickSeen = false;
        m_clicked(&click);
        break;
    }
    case kRightClick:
        // No hover or timer change: a right click only reports its raw event data.
        m_rightClicked(&data);
        break;
    case kLeftDoubleClick: {
        m_doubleClickSeen = true;
        clearHover();
        // A double click restarts the repeat delay, just as a first press does.
        setTimer(commonInterval(0));
        tSignalData const press{data.modifiers, true, true};
        // Chosen before pressed goes out, so a pressed slot that toggles alternate clicks does not
        // redirect this activation.
        ActivationSignal& activation = m_alternateEnabled ? m_alternateClicked : m_clicked;
        m_pressed(&press, data.position);
        activation(&press);
        break;
    }
    default:
        break;
    }
}

void Button::onTimer()
{
    // Keeps the button alive while m_hovered or m_autoRepeat slots run.
    std::shared_ptr<Widget> const self = weak_from_this().lock();
    // A pending hover takes the tick and does not rearm. The timer therefore keeps running only
    // after a press arms it.
    if (m_hoverPending) {
        m_hoverPending = false;
        m_hovered();
        return;
    }
    // The repeat timer runs only while the left button holds this button down: a button whose
    // release never came (its window lost the mouse) stops instead of repeating for ever.
    if (!isDown())
        return;
    // Rearmed with the repeat period before emitting, so each tick while held gives one
    // autoRepeat.
    setTimer(commonInterval(1));
    m_autoRepeat();
}

bool Button::onKey(unsigned id, UIA::KeyEventData const& data)
{
    // Any other key, and any key up, is left unhandled by returning false.
    if (id != UIA::kEventKeyDown || (data.key & kKeyCodeMask) != kKeyReturn)
        return false;
    std::shared_ptr<Widget> const self = weak_from_this().lock();
    // first comes from firstPress, so an auto-repeated key reports false. alternate is always
    // false for keys.
    tSignalData const key{data.key & kKeyModifierMask, data.firstPress, false};
    if (m_keyMode == kKeyModeAlternateClick)
        m_alternateClicked(&key);
    else if (m_keyMode == kKeyModeClick)
        m_clicked(&key);
    // Taken whenever the key matches, even in kKeyModeNone, where nothing is emitted.
    return true;
}

} // namespace ZV::ZWL
