#pragma once
// Carbon's Text Input Source services and Unicode key layouts, as far as key translation uses
// them: the current keyboard input source, its key layout, and UCKeyTranslate.
//
// The layout is an XKB keymap compiled with libxkbcommon from rule names (rules, model, layout,
// variant, options): those the X server announces (x11/, the _XKB_RULES_NAMES property that
// setxkbmap writes) when a display can be opened, else those of the environment variables
// XKB_DEFAULT_RULES, _MODEL, _LAYOUT, _VARIANT and _OPTIONS, else libxkbcommon's defaults (a US
// layout). Keys are the physical keys of platform/carbon/keyboard/VirtualKeys.h.
//
// Any thread; a source is used by one thread at a time. Nothing blocks except the short round
// trip to the X server in TISCopyCurrentKeyboardInputSource.

#include "platform/foundation/core/CFType.h"

#include <cstdint>

namespace platform::carbon {

using OSStatus = std::int32_t;
using foundation::UniChar;
using UniCharCount = unsigned long;
using OptionBits = std::uint32_t;

inline constexpr OSStatus noErr = 0;
inline constexpr OSStatus paramErr = -50;
inline constexpr OSStatus kUCOutputBufferTooSmall = -25340;

// A keyboard input source: a CF object, released with CFRelease.
struct __TISInputSource;
using TISInputSourceRef = __TISInputSource*;
// A key layout; belongs to its input source.
struct UCKeyboardLayout;

enum class TISPropertyKey { UnicodeKeyLayoutData };
inline constexpr TISPropertyKey kTISPropertyUnicodeKeyLayoutData = TISPropertyKey::UnicodeKeyLayoutData;

// Key actions of UCKeyTranslate.
enum : std::uint16_t { kUCKeyActionDown = 0, kUCKeyActionUp = 1, kUCKeyActionAutoKey = 2, kUCKeyActionDisplay = 3 };
// Translation options: bit 0 (kUCKeyTranslateNoDeadKeysBit) gives a dead key's own character.
enum : OptionBits { kUCKeyTranslateNoDeadKeysMask = 1 };
// Modifier key state of UCKeyTranslate: the Carbon event modifiers shifted right by 8.
enum : std::uint32_t { kUCModifierCommand = 0x01, kUCModifierShift = 0x02, kUCModifierCapsLock = 0x04,
    kUCModifierOption = 0x08, kUCModifierControl = 0x10 };

// The keyboard layout active now; the caller releases it with CFRelease. Null when no keymap
// can be compiled (no XKB data installed).
TISInputSourceRef TISCopyCurrentKeyboardInputSource();

// The source's key layout for kTISPropertyUnicodeKeyLayoutData; null for a null source. Owned
// by the source.
UCKeyboardLayout const* TISGetInputSourceProperty(TISInputSourceRef source, TISPropertyKey key);

// The physical keyboard's type; one type for all keyboards here.
std::uint8_t LMGetKbdType();

// The characters the key produces with the modifiers (kUCModifier* bits; Option selects the
// third shift level, AltGr's). A dead key gives its spacing accent with
// kUCKeyTranslateNoDeadKeysMask and nothing (deadKeyState 1) otherwise; deadKeyState is
// otherwise set to 0. paramErr for a null layout or argument or a key the layout lacks,
// kUCOutputBufferTooSmall when the characters do not fit (nothing is stored then).
OSStatus UCKeyTranslate(UCKeyboardLayout const* layout, std::uint16_t virtualKeyCode, std::uint16_t keyAction,
    std::uint32_t modifierKeyState, std::uint32_t keyboardType, OptionBits keyTranslateOptions,
    std::uint32_t* deadKeyState, UniCharCount maxStringLength, UniCharCount* actualStringLength,
    UniChar unicodeString[]);

// The Unicode character of an X keysym (X11 protocol, appendix A), with the dead keys' spacing
// accents; 0 for keysyms without one (function and modifier keys).
std::uint32_t keysymToCharacter(std::uint32_t keysym);

} // namespace platform::carbon
