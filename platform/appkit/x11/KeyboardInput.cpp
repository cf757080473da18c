/*
 * Turns X11 key and pointer events into NativeInputEvent values in NSEvent's terms. KeyboardInput
 * holds per-display state, whether the server suppresses autorepeat releases and a bitset of the
 * keys now down, so key() must see every key event in order; it is also given the next queued
 * event so that it can drop a repeat's release. Virtual key codes come from the evdev code, the X
 * keycode minus 8; characters come from XKB lookups under the full state and under only Shift,
 * Mod2 and the group. pointerEvent keeps no state.
 */
#include "platform/appkit/x11/KeyboardInput.h"

#include "platform/appkit/event/NSEvent.h"
#include "platform/carbon/keyboard/TextInputSources.h"
#include "platform/carbon/keyboard/VirtualKeys.h"
#include "platform/foundation/strings/Utf.h"

#include <X11/XKBlib.h>
#include <X11/keysym.h>

#include <utility>

namespace platform::appkit::x11 {

namespace {

using carbon::virtualKeyFromEvdev;

std::u16string utf16(std::uint32_t c)
{
    // Code point 0, a keysym without a character, gives empty text.
    std::u16string text;
    if (c != 0)
        foundation::appendCodePoint(text, c);
    return text;
}

std::u16string characters(std::uint32_t keysym)
{
    // Function keys are tried first, so their table character wins over keysymToCharacter's.
    if (char16_t const f = functionKeyCharacter(keysym))
        return std::u16string(1, f);
    return utf16(carbon::keysymToCharacter(keysym));
}

// The flag a modifier key changes; 0 for other keys.
std::uint64_t modifierOfKey(KeySym keysym)
{
    switch (keysym) {
    case XK_Shift_L: case XK_Shift_R: return NSEventModifierFlagShift;
    case XK_Control_L: case XK_Control_R: return NSEventModifierFlagCommand;
    case XK_Super_L: case XK_Super_R: return NSEventModifierFlagControl;
    case XK_Alt_L: case XK_Alt_R: case XK_Meta_L: case XK_Meta_R: case XK_ISO_Level3_Shift: return NSEventModifierFlagOption;
    case XK_Caps_Lock: return NSEventModifierFlagCapsLock;
    default: return 0;
    }
}

// The arrow keys count as keypad keys too, so they also get the numeric-pad flag.
bool onKeypad(std::uint16_t vk)
{
    using namespace carbon;
    switch (vk) {
    case kVK_ANSI_KeypadDecimal: case kVK_ANSI_KeypadMultiply: case kVK_ANSI_KeypadPlus: case kVK_ANSI_KeypadClear:
    case kVK_ANSI_KeypadDivide: case kVK_ANSI_KeypadEnter: case kVK_ANSI_KeypadMinus: case kVK_ANSI_KeypadEquals:
    case kVK_ANSI_Keypad0: case kVK_ANSI_Keypad1: case kVK_ANSI_Keypad2: case kVK_ANSI_Keypad3: case kVK_ANSI_Keypad4:
    case kVK_ANSI_Keypad5: case kVK_ANSI_Keypad6: case kVK_ANSI_Keypad7: case kVK_ANSI_Keypad8: case kVK_ANSI_Keypad9:
    case kVK_UpArrow: case kVK_DownArrow: case kVK_LeftArrow: case kVK_RightArrow:
        return true;
    default:
        return false;
    }
}

} // namespace

char16_t functionKeyCharacter(std::uint32_t keysym)
{
    static constexpr std::pair<std::uint32_t, char16_t> kKeys[] = {
        {XK_BackSpace, 0x7F}, {XK_Tab, 9}, {XK_ISO_Left_Tab, 25}, {XK_Return, 13}, {XK_KP_Enter, 3},
        {XK_Escape, 27}, {XK_Delete, NSDeleteFunctionKey}, {XK_KP_Delete, NSDeleteFunctionKey},
        {XK_Insert, NSInsertFunctionKey}, {XK_KP_Insert, NSInsertFunctionKey}, {XK_Home, NSHomeFunctionKey},
        {XK_KP_Home, NSHomeFunctionKey}, {XK_End, NSEndFunctionKey}, {XK_KP_End, NSEndFunctionKey},
        {XK_Prior, NSPageUpFunctionKey}, {XK_KP_Prior, NSPageUpFunctionKey}, {XK_Next, NSPageDownFunctionKey},
        {XK_KP_Next, NSPageDownFunctionKey}, {XK_Up, NSUpArrowFunctionKey}, {XK_KP_Up, NSUpArrowFunctionKey},
        {XK_Down, NSDownArrowFunctionKey}, {XK_KP_Down, NSDownArrowFunctionKey}, {XK_Left, NSLeftArrowFunctionKey},
        {XK_KP_Left, NSLeftArrowFunctionKey}, {XK_Right, NSRightArrowFunctionKey}, {XK_KP_Right, NSRightArrowFunctionKey},
        {XK_Clear, NSClearLineFunctionKey}, {XK_KP_Begin, NSClearLineFunctionKey}, {XK_Num_Lock, NSClearLineFunctionKey},
    };
    // F1 to F12 are consecutive keysyms: XK_F3 gives NSF1FunctionKey + 2.
    if (keysym >= XK_F1 && keysym <= XK_F12)
        return static_cast<char16_t>(NSF1FunctionKey + (keysym - XK_F1));
    // Keypad variants map to the same character as their main keys; an unlisted keysym gives 0.
    for (auto const& [sym, c] : kKeys)
        if (sym == keysym)
            return c;
    return 0;
}

KeyboardInput::KeyboardInput(Display* display) : m_display(display)
{
    Bool supported = False;
    // Both the call's result and supported must be true; otherwise key() filters repeat releases
    // by their time stamps.
    m_detectableRepeat = XkbSetDetectableAutoRepeat(display, True, &supported) && supported;
}

std::uint64_t KeyboardInput::modifierFlags(unsigned state)
{
    std::uint64_t flags = 0;
    if (state & ShiftMask)
        flags |= NSEventModifierFlagShift;
    if (state & LockMask)
        flags |= NSEventModifierFlagCapsLock;
    if (state & ControlMask)
        flags |= NSEventModifierFlagCommand;
    if (state & Mod4Mask)
        flags |= NSEventModifierFlagControl;
    // Mod1Mask and Mod5Mask both give Option, as Alt, Meta and ISO_Level3_Shift do in
    // modifierOfKey.
    if (state & (Mod1Mask | Mod5Mask))
        flags |= NSEventModifierFlagOption;
    return flags;
}

std::optional<NativeInputEvent> KeyboardInput::key(XKeyEvent const& event, XEvent const* next)
{
    bool const down = event.type == KeyPress;
    unsigned const code = event.keycode;
    // Without detectable auto-repeat the server sends a release and a press with one time stamp.
    if (!down && !m_detectableRepeat && next && next->type == KeyPress && next->xkey.keycode == code && next->xkey.time == event.time)
        return std::nullopt;
    // A press of a key already down is a repeat; after a dropped release the bit stays set, so the
    // paired press counts as one. Keycodes past the bitset's size are neither tracked nor marked.
    bool const repeat = down && code < m_down.size() && m_down.test(code);
    if (code < m_down.size())
        m_down.set(code, down);
    // Example: X keycode 38 gives evdev code 30; keycodes below 8 are looked up as 0. Keys without
    // an Apple code produce no event.
    std::uint16_t const vk = virtualKeyFromEvdev(code >= 8 ? code - 8 : 0);
    if (vk == carbon::kVirtualKeyNone)
        return std::nullopt;

    NativeInputEvent out;
    out.keyCode = vk;
    out.modifierFlags = modifierFlags(event.state);
    KeySym base = NoSymbol;
    unsigned mods = 0;
    // The key's own symbol (group of the event, first level) decides whether it is a modifier.
    XkbLookupKeySym(m_display, static_cast<KeyCode>(code), event.state & 0x6000, &mods, &base);
    if (std::uint64_t const flag = modifierOfKey(base)) {
        if (flag == NSEventModifierFlagCapsLock) {
            // Caps Lock toggles on its press; X reports the state before the event.
            if (!down)
                return std::nullopt;
            // Example: pressed while LockMask is clear, the flags gain CapsLock; pressed while it
            // is set, they lose it.
            out.modifierFlags ^= flag;
        } else if (down) {
            out.modifierFlags |= flag;
        } else {
            out.modifierFlags &= ~flag;
        }
        // Modifier keys only ever produce FlagsChanged, never KeyDown or KeyUp, and carry no
        // characters.
        out.kind = NativeInputEvent::Kind::FlagsChanged;
        return out;
    }
    out.kind = down ? NativeInputEvent::Kind::KeyDown : NativeInputEvent::Kind::KeyUp;
    out.isRepeat = repeat;
    if (onKeypad(vk))
        out.modifierFlags |= NSEventModifierFlagNumericPad;
    KeySym withModifiers = NoSymbol, shiftOnly = NoSymbol;
    XkbLookupKeySym(m_display, static_cast<KeyCode>(code), event.state, &mods, &withModifiers);
    // Only Shift, Mod2Mask and the group bits are kept, so charactersIgnoringModifiers keeps
    // Shift's effect but drops Control, Alt and the rest.
    XkbLookupKeySym(m_display, static_cast<KeyCode>(code), event.state & (ShiftMask | Mod2Mask | 0x6000), &mods, &shiftOnly);
    out.characters = characters(static_cast<std::uint32_t>(withModifiers));
    out.charactersIgnoringModifiers = characters(static_cast<std::uint32_t>(shiftOnly));
    // Cocoa's characters with Control held are control characters (Control-A gives 1).
    if ((out.modifierFlags & NSEventModifierFlagControl) && out.characters.size() == 1) {
        char16_t const c = out.characters[0];
        // Example: 'a' (0x61) becomes 'A' (0x41), and 0x41 & 0x1F = 1; '[' (0x5B) gives 27.
        // Characters outside '@' to '_' stay as they are.
        char16_t const upper = (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - 32) : c;
        if (upper >= u'@' && upper <= u'_')
            out.characters[0] = static_cast<char16_t>(upper & 0x1F);
    }
    return out;
}

std::optional<NativeInputEvent> pointerEvent(XEvent const& event)
{
    NativeInputEvent out;
    switch (event.type) {
    case ButtonPress:
    case ButtonRelease: {
        XButtonEvent const& b = event.xbutton;
        out.x = b.x;
        out.y = b.y;
        out.modifierFlags = KeyboardInput::modifierFlags(b.state);
        // X buttons 4 to 7 are the wheel: 4 and 5 give deltaY +1 and -1, 6 and 7 give deltaX +1
        // and -1, one line each; only presses make an event, releases are dropped.
        if (b.button >= 4 && b.button <= 7) {
            if (event.type == ButtonRelease)
                return std::nullopt;
            out.kind = NativeInputEvent::Kind::Wheel;
            out.deltaY = b.button == 4 ? 1 : b.button == 5 ? -1 : 0;
            out.deltaX = b.button == 6 ? 1 : b.button == 7 ? -1 : 0;
            return out;
        }
        out.kind = event.type == ButtonPress ? NativeInputEvent::Kind::ButtonDown : NativeInputEvent::Kind::ButtonUp;
        // X numbers left, middle, right as 1, 2, 3, and NSEvent as 0, 2, 1; buttons 8 and 9 become
        // 3 and 4.
        switch (b.button) {
        case 1: out.button = 0; break;
        case 2: out.button = 2; break;
        case 3: out.button = 1; break;
        default: out.button = static_cast<int>(b.button) - 5; break; // 8 and 9: back and forward
        }
        return out;
    }
    case MotionNotify:
        out.kind = NativeInputEvent::Kind::Motion;
        out.x = event.xmotion.x;
        out.y = event.xmotion.y;
        out.modifierFlags = KeyboardInput::modifierFlags(event.xmotion.state);
        return out;
    case EnterNotify:
    case LeaveNotify:
        // Crossings from a grab or ungrab (NotifyGrab, NotifyUngrab and similar modes) are
        // dropped; only NotifyNormal ones are reported.
        if (event.xcrossing.mode != NotifyNormal)
            return std::nullopt;
        out.kind = event.type == EnterNotify ? NativeInputEvent::Kind::Enter : NativeInputEvent::Kind::Leave;
        out.x = event.xcrossing.x;
        out.y = event.xcrossing.y;
        out.modifierFlags = KeyboardInput::modifierFlags(event.xcrossing.state);
        return out;
    default:
        return std::nullopt;
    }
}

} // namespace platform::appkit::x11
