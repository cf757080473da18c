#pragma once
// UI key codes: a u32 whose low 17 bits name the key and whose top bits are the modifier bits
// (ui/event/EventData.h). Keys with a character are that character, upper case; keypad keys
// carry the keypad bit.

#include "ui/event/EventIds.h"

namespace ZV::UIA {

enum eKey : u32 {
    kKeyEscape = 1,
    kKeyBackspace = 2,
    kKeyTab = 3,
    kKeyReturn = 5,
    kKeyInsert = 8,
    kKeyDelete = 9,
    kKeyHome = 10,
    kKeyEnd = 11,
    kKeyPageUp = 12,
    kKeyPageDown = 13,
    kKeyUp = 14,
    kKeyDown = 15,
    kKeyLeft = 16,
    kKeyRight = 17,
    kKeyClear = 18,
    kKeyF1 = 0x10001, // F1 to F12: 0x10001 to 0x1000C
    kKeyF12 = 0x1000C,
    kKeyKeypad = 0x800000, // plus the key's character
};

// The key part of a code (without modifier bits).
inline constexpr u32 kKeyMask = 0x1FFFF;

} // namespace ZV::UIA
