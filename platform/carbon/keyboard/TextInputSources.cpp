/*
 * Compiles the current XKB keymap, wraps it in a CF object that owns it, and translates virtual
 * key codes through it. TISCopyCurrentKeyboardInputSource builds the keymap from the X server's
 * rule names when they can be read; TISGetInputSourceProperty hands out the layout embedded in the
 * source; UCKeyTranslate maps the virtual key to an evdev code, builds a fresh XKB state with the
 * requested modifiers, looks up one keysym and turns it into UTF-16 through keysymToCharacter.
 * Each translation starts from a new state, so no latched or locked modifier carries over from a
 * previous call.
 */
#include "platform/carbon/keyboard/TextInputSources.h"

#include "platform/carbon/keyboard/VirtualKeys.h"
#include "platform/foundation/strings/Utf.h"
#include "platform/carbon/keyboard/x11/ServerLayout.h"

#include <xkbcommon/xkbcommon-keysyms.h>
#include <xkbcommon/xkbcommon.h>

#include <algorithm>
#include <memory>
#include <string>
#include <optional>
#include <utility>

namespace platform::carbon {

namespace {
foundation::CFTypeID typeID()
{
    // Allocated once on the first call; the static local's initialisation runs only once even with
    // concurrent callers.
    static foundation::CFTypeID const s_id = foundation::detail::newTypeID();
    return s_id;
}
} // namespace

// The layout is the compiled keymap; the source owns it.
struct UCKeyboardLayout {
    xkb_keymap* keymap;
};

struct __TISInputSource final : foundation::__CFType {
    explicit __TISInputSource(xkb_keymap* keymap) : layout{keymap} {}
    // Drops the keymap reference taken at compile time, so the layout pointer
    // TISGetInputSourceProperty returns is valid only while its source lives.
    ~__TISInputSource() override { xkb_keymap_unref(layout.keymap); }
    foundation::CFTypeID typeID() const override { return carbon::typeID(); }
    UCKeyboardLayout layout;
};

TISInputSourceRef TISCopyCurrentKeyboardInputSource()
{
    std::unique_ptr<xkb_context, void (*)(xkb_context*)> context(xkb_context_new(XKB_CONTEXT_NO_FLAGS), xkb_context_unref);
    if (!context)
        return nullptr;
    std::optional<x11::RuleNames> const server = x11::serverRuleNames();
    xkb_rule_names names{};
    if (server) {
        // Empty strings become null so that libxkbcommon fills those fields itself; the c_str
        // pointers borrow from server, which lives until the keymap is compiled below.
        names.rules = server->rules.empty() ? nullptr : server->rules.c_str();
        names.model = server->model.empty() ? nullptr : server->model.c_str();
        names.layout = server->layout.c_str();
        names.variant = server->variant.empty() ? nullptr : server->variant.c_str();
        names.options = server->options.empty() ? nullptr : server->options.c_str();
    }
    // Null names take the environment's XKB_DEFAULT_* values, then the library's defaults.
    xkb_keymap* keymap = xkb_keymap_new_from_names(context.get(), server ? &names : nullptr, XKB_KEYMAP_COMPILE_NO_FLAGS);
    return keymap ? new __TISInputSource(keymap) : nullptr;
}

UCKeyboardLayout const* TISGetInputSourceProperty(TISInputSourceRef source, TISPropertyKey key)
{
    return source && key == kTISPropertyUnicodeKeyLayoutData ? &source->layout : nullptr;
}

std::uint8_t LMGetKbdType()
{
    // gestaltUSBAndyANSIKbd: an ANSI keyboard, the positions VirtualKeys.h names.
    return 40;
}

std::uint32_t keysymToCharacter(std::uint32_t keysym)
{
    // Dead keys (X11 keysymdef.h 0xFE50...) stand for their spacing accents.
    static constexpr std::pair<std::uint32_t, std::uint32_t> kDead[] = {
        {XKB_KEY_dead_grave, 0x60}, {XKB_KEY_dead_acute, 0xB4}, {XKB_KEY_dead_circumflex, 0x5E},
        {XKB_KEY_dead_tilde, 0x7E}, {XKB_KEY_dead_macron, 0xAF}, {XKB_KEY_dead_breve, 0x2D8},
        {XKB_KEY_dead_abovedot, 0x2D9}, {XKB_KEY_dead_diaeresis, 0xA8}, {XKB_KEY_dead_abovering, 0x2DA},
        {XKB_KEY_dead_doubleacute, 0x2DD}, {XKB_KEY_dead_caron, 0x2C7}, {XKB_KEY_dead_cedilla, 0xB8},
        {XKB_KEY_dead_ogonek, 0x2DB},
    };
    for (auto const& [dead, accent] : kDead)
        if (keysym == dead)
            return accent;
    return xkb_keysym_to_utf32(keysym);
}

OSStatus UCKeyTranslate(UCKeyboardLayout const* layout, std::uint16_t virtualKeyCode, std::uint16_t keyAction,
    std::uint32_t modifierKeyState, std::uint32_t, OptionBits keyTranslateOptions, std::uint32_t* deadKeyState,
    UniCharCount maxStringLength, UniCharCount* actualStringLength, UniChar unicodeString[])
{
    // A zero evdev code means the virtual key has no counterpart here; it is rejected like a null
    // pointer or an action past kUCKeyActionDisplay. The action is otherwise unused.
    std::uint32_t const evdev = evdevFromVirtualKey(virtualKeyCode);
    if (!layout || !deadKeyState || !actualStringLength || evdev == 0 || keyAction > kUCKeyActionDisplay)
        return paramErr;
    *actualStringLength = 0;
    // For example, evdev code 30 becomes XKB key code 38.
    xkb_keycode_t const keycode = evdev + 8;
    // XKB key codes are evdev codes plus 8.
    std::unique_ptr<xkb_state, void (*)(xkb_state*)> state(xkb_state_new(layout->keymap), xkb_state_unref);
    if (!state)
        return paramErr;
    xkb_mod_mask_t mods = 0;
    // Sets a modifier's bit only when the keymap defines that modifier; if Shift has index 0, mods
    // becomes 0x1.
    auto add = [&](char const* name, bool on) {
        xkb_mod_index_t const index = xkb_keymap_mod_get_index(layout->keymap, name);
        if (on && index != XKB_MOD_INVALID)
            mods |= xkb_mod_mask_t{1} << index;
    };
    add(XKB_MOD_NAME_SHIFT, modifierKeyState & kUCModifierShift);
    add(XKB_MOD_NAME_CAPS, modifierKeyState & kUCModifierCapsLock);
    add(XKB_MOD_NAME_CTRL, modifierKeyState & kUCModifierControl);
    add("Mod5", modifierKeyState & kUCModifierOption); // ISO_Level3_Shift (AltGr)
    // All modifiers go in as depressed, with none latched or locked and group 0, so Caps Lock acts
    // like a held key for this single lookup.
    xkb_state_update_mask(state.get(), mods, 0, 0, 0, 0, 0);
    xkb_keysym_t const keysym = xkb_state_key_get_one_sym(state.get(), keycode);
    if (keysym == XKB_KEY_NoSymbol)
        return paramErr;
    // dead_grave through dead_greek is one contiguous range of dead-key keysyms.
    bool const dead = keysym >= XKB_KEY_dead_grave && keysym <= XKB_KEY_dead_greek;
    // Without the option a dead key yields no characters and only reports the pending accent; with
    // it, the keysym falls through to keysymToCharacter.
    if (dead && !(keyTranslateOptions & kUCKeyTranslateNoDeadKeysMask)) {
        *deadKeyState = 1;
        return noErr;
    }
    *deadKeyState = 0;
    std::uint32_t const c = keysymToCharacter(keysym);
    // A keysym without a character succeeds with a length of zero.
    if (c == 0)
        return noErr;
    std::basic_string<UniChar> units;
    // One UTF-16 unit for characters up to U+FFFF, a surrogate pair above, so U+1F600 needs
    // maxStringLength of at least 2.
    foundation::appendCodePoint(units, c);
    // Nothing is copied then and actualStringLength stays 0.
    if (units.size() > maxStringLength || !unicodeString)
        return kUCOutputBufferTooSmall;
    std::copy(units.begin(), units.end(), unicodeString);
    *actualStringLength = units.size();
    return noErr;
}

} // namespace platform::carbon
