#pragma once
// UI key codes: a u32 whose low 17 bits name the key and whose top bits are the modifier bits
// (ui/event/EventData.h). Keys with a character are that character, upper case; keypad keys
// carry the keypad bit.

#include "ui/event/EventIds.h"

namespace ZV::UIA {

inline constexpr u32 kKeyEscape = 1;
inline constexpr u32 kKeyBackspace = 2;
inline constexpr u32 kKeyTab = 3;
inline constexpr u32 kKeyReturn = 5;
inline constexpr u32 kKeyInsert = 8;
inline constexpr u32 kKeyDelete = 9;
inline constexpr u32 kKeyHome = 10;
inline constexpr u32 kKeyEnd = 11;
inline constexpr u32 kKeyPageUp = 12;
inline constexpr u32 kKeyPageDown = 13;
inline constexpr u32 kKeyUp = 14;
inline constexpr u32 kKeyDown = 15;
inline constexpr u32 kKeyLeft = 16;
inline constexpr u32 kKeyRight = 17;
inline constexpr u32 kKeyClear = 18;
inline constexpr u32 kKeyF1 = 0x10001; // F1 to F12: 0x10001 to 0x1000C
inline constexpr u32 kKeyF12 = 0x1000C;
inline constexpr u32 kKeyKeypad = 0x800000; // plus the key's character

// The key part of a code (without modifier bits).
inline constexpr u32 kKeyMask = 0x1FFFF;

} // namespace ZV::UIA
