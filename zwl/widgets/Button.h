#pragma once
// The push button: a text panel with a caption, a hover state and signals for presses, clicks,
// auto-repeat, hovering and the mouse entering and leaving. Timed by widget timers counted in
// window ticks: auto repeat after the pane's repeat delay, then every repeat period while the
// left button is held on it.
//
// Slots may destroy the button (or remove it from its tree): the button keeps itself alive
// while it emits and settles its own state before the first signal goes out.

#include "gp/geometry/Point.h"
#include "zwl/signal/Signal.h"
#include "zwl/widgets/TextPanel.h"

#include <cstdint>
#include <string>

namespace ZV::ZWL {

namespace ButtonImpl {
// What the activation signals carry.
struct tSignalData {
    std::uint32_t state = 0; // modifier bits (for a key: the key code with the low 24 bits cleared)
    bool first = true;       // a mouse activation; for a key, false when auto-repeated
    bool alternate = false;  // the activation came from a double click
};
} // namespace ButtonImpl

class Button : public TextPanel<Button> {
public:
    using tSignalData = ButtonImpl::tSignalData;
    using PressedSignal = nod::signal<void(tSignalData const*, GP::Point const&)>;
    using ActivationSignal = nod::signal<void(tSignalData const*)>;
    using RightClickSignal = nod::signal<void(UIA::MouseEventData const*)>;
    using NoticeSignal = nod::signal<void()>;

    // What Return does.
    enum eKeyMode : std::int32_t { kKeyModeNone = 0, kKeyModeClick = 1, kKeyModeAlternateClick = 2 };

    Button();
    zv::symbol getClass() const override;

    // Hover state on, the button painter, the style defaults, then the caption (the reverse of
    // Label::style). Returns the button.
    Button& style(std::string const& text, char const* styleName);

    // A press, also the second press of a double click; the point is local to the button.
    PressedSignal& pressed() { return m_pressed; }
    // A click; Return in key mode 1.
    ActivationSignal& clicked() { return m_clicked; }
    // A double click when alternate clicks are enabled; Return in key mode 2.
    ActivationSignal& alternateClicked() { return m_alternateClicked; }
    NoticeSignal& mouseEntered() { return m_mouseEntered; }
    RightClickSignal& rightClicked() { return m_rightClicked; }
    // The left button is held: after the repeat delay, then every repeat period.
    NoticeSignal& autoRepeat() { return m_autoRepeat; }
    // The hover delay ran out, or a press, release or click came while it ran.
    NoticeSignal& hovered() { return m_hovered; }
    NoticeSignal& mouseLeft() { return m_mouseLeft; }
    // The left button went up.
    NoticeSignal& released() { return m_released; }

    void setKeyMode(eKeyMode mode) { m_keyMode = mode; }
    // Ticks from entering to hovered; 0 or less for none.
    void setHoverDelay(std::int32_t ticks) { m_hoverDelay = ticks; }
    // A double click fires alternateClicked instead of clicked.
    void setAlternateClicksEnabled(bool on) { m_alternateEnabled = on; }

    void onMouse(unsigned id, UIA::MouseEventData const& data) override;
    bool onKey(unsigned id, UIA::KeyEventData const& data) override;
    void onTimer() override;

private:
    // Emits hovered when the hover timer runs (and stops it counting as such).
    void clearHover();
    // One of the pane's common intervals (0 the repeat delay, 1 the repeat period).
    int commonInterval(int index) const;

    PressedSignal m_pressed;
    ActivationSignal m_clicked;
    ActivationSignal m_alternateClicked;
    NoticeSignal m_mouseEntered;
    RightClickSignal m_rightClicked;
    NoticeSignal m_autoRepeat;
    NoticeSignal m_hovered;
    NoticeSignal m_mouseLeft;
    NoticeSignal m_released;
    std::int32_t m_keyMode = kKeyModeNone;
    std::int32_t m_hoverDelay = 0;
    bool m_doubleClickSeen = false;
    bool m_hoverPending = false;
    bool m_alternateEnabled = false;
};

} // namespace ZV::ZWL
