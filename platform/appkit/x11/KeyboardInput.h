#pragma once
// X11 input in NSEvent's terms (platform/appkit/windowsystem/NativeInput.h).
//
// Keyboard: the X key code (evdev code + 8) names the physical key, which becomes its Apple
// virtual key code (platform/carbon/keyboard/VirtualKeys.h); the characters come from the
// server's XKB keymap (XkbLookupKeySym): with the event's modifiers, and with only Shift and the
// layout group for charactersIgnoringModifiers; special keys give NSEvent's function-key
// characters (Return 13, Backspace 127, Up U+F700, F1 U+F704 ...).
// Modifiers, for Linux keyboards: Ctrl gives Command (so Ctrl+Q quits as Cmd-Q does on a Mac),
// Super (the Windows key) gives Control, Alt and AltGr give Option, plus Shift and Caps Lock.
// Keys of the keypad and the arrows carry the numeric-pad flag as on a Mac.
// Auto-repeat: the server is asked for detectable auto-repeat, and a press of a key that is
// already down is a repeat. Pressing or releasing a modifier key reports a flags change.
//
// Mouse: X buttons 1, 3, 2 are Cocoa's buttons 0 (left), 1 (right), 2 (middle), 8 and 9 are
// 3 and 4; buttons 4 to 7 are the wheel (one line per notch: 4 up, 5 down, 6 left, 7 right).
//
// Main thread, inside the window system's event dispatch.

#include "platform/appkit/windowsystem/NativeInput.h"

#include <X11/Xlib.h>

#include <bitset>
#include <cstdint>
#include <optional>

namespace platform::appkit::x11 {

class KeyboardInput {
public:
    explicit KeyboardInput(Display* display);

    // The event of a KeyPress or KeyRelease; nothing for keys without a virtual key code. A
    // release that the server sends only as part of an auto-repeat is dropped (`next` is the
    // following event when one is queued).
    std::optional<NativeInputEvent> key(XKeyEvent const& event, XEvent const* next);
    // The modifier flags of an X state mask.
    static std::uint64_t modifierFlags(unsigned state);

private:
    Display* m_display;
    bool m_detectableRepeat = false;
    std::bitset<256> m_down;
};

// ButtonPress, ButtonRelease, MotionNotify, EnterNotify, LeaveNotify; nothing for the others
// and for wheel releases.
std::optional<NativeInputEvent> pointerEvent(XEvent const& event);

// The NSEvent character of a keysym for special keys (Return, arrows, function keys ...), 0 for
// the others.
char16_t functionKeyCharacter(std::uint32_t keysym);

} // namespace platform::appkit::x11
