/*
 * Holds only constants: event ids grouped by subsystem, the inclusive bounds used to route the
 * command and drag ranges, and a helper that packs four-character command codes. Senders and
 * receivers compare ids against these numbers directly, so changing a value changes every sender
 * and handler that shares it.
 */
#pragma once
// The numbered events of the UI abstraction, shared by their senders and receivers. Ranges:
// 2 timer; 1000-1006 mouse; 1100-1105 keys and text input; 1200-1299 commands and menus;
// 1300-1399 drag and drop; 10000-10006 application; 1000000-1000015 window. Ids 1302, 10004 and
// 1000014 are not used.

#include <cstdint>

namespace ZV::UIA {

using u32 = std::uint32_t;

inline constexpr u32 kEventTimer = 2;

// 1000 to 1005 are consecutive. The drag test window hands exactly kEventMouseButton through
// kEventMouseLeave to its drop source, while DropSource itself accepts 1000 to 1099.
inline constexpr u32 kEventMouseButton = 1000;
inline constexpr u32 kEventMouseDrag = 1001;
inline constexpr u32 kEventMouseMove = 1002;
inline constexpr u32 kEventMouseWheel = 1003;
inline constexpr u32 kEventMouseEnter = 1004;
inline constexpr u32 kEventMouseLeave = 1005;
// Lies past kEventMouseLeave, so a window that routes the range from button to leave does not pass
// relative moves on.
inline constexpr u32 kEventMouseRelativeMove = 1006;

inline constexpr u32 kEventKeyDown = 1100;
inline constexpr u32 kEventKeyUp = 1101;
inline constexpr u32 kEventTextInsert = 1102;
inline constexpr u32 kEventModifiersChanged = 1103;
inline constexpr u32 kEventMarkedText = 1104;
inline constexpr u32 kEventKeyCommand = 1105;

inline constexpr u32 kEventCommand = 1200;
inline constexpr u32 kEventCommandValidate = 1201;
inline constexpr u32 kEventMenuWillOpen = 1202;

inline constexpr u32 kEventDragRequest = 1300;
inline constexpr u32 kEventDragReceive = 1301;
inline constexpr u32 kEventDragLeave = 1303;
inline constexpr u32 kEventDragFinished = 1304;

inline constexpr u32 kEventAppActivated = 10000;
inline constexpr u32 kEventAppDeactivated = 10001;
inline constexpr u32 kEventQueryQuit = 10002;
inline constexpr u32 kEventOpenFile = 10003;
inline constexpr u32 kEventDisplaysChanged = 10005;
inline constexpr u32 kEventOpenURL = 10006;

inline constexpr u32 kEventWindowCreated = 1000000;
inline constexpr u32 kEventWindowClosed = 1000001;
inline constexpr u32 kEventWindowPaint = 1000002;
inline constexpr u32 kEventWindowResized = 1000003;
inline constexpr u32 kEventWindowMoved = 1000004;
inline constexpr u32 kEventWindowBecameMain = 1000005;
inline constexpr u32 kEventWindowResignedMain = 1000006;
inline constexpr u32 kEventWindowDeactivated = 1000007;
inline constexpr u32 kEventWindowBecameKey = 1000008;
inline constexpr u32 kEventWindowResignedKey = 1000009;
inline constexpr u32 kEventWindowSizeLimits = 1000010;
inline constexpr u32 kEventWindowIdealSize = 1000011;
inline constexpr u32 kEventWindowShouldClose = 1000012;
inline constexpr u32 kEventWindowWillShow = 1000013;
inline constexpr u32 kEventWindowBackingScaleChanged = 1000015;

// Ranges the application and the main window route by.
inline constexpr u32 kEventCommandFirst = 1200;
// Both bounds of each range are inclusive, so each range spans 100 ids.
inline constexpr u32 kEventCommandLast = 1299;
inline constexpr u32 kEventDragFirst = 1300;
inline constexpr u32 kEventDragLast = 1399;

// Four-character command codes of the standard commands.
constexpr u32 fourCC(char const (&code)[5])
{
    // The first character lands in the high byte. Each character goes through uint8_t, so a byte
    // above 0x7F cannot sign-extend into the upper bits. For example, "abcd" gives 0x61626364. The
    // array type accepts only a four-character literal with its terminator, and the terminator is
    // ignored.
    return (u32(std::uint8_t(code[0])) << 24) | (u32(std::uint8_t(code[1])) << 16) | (u32(std::uint8_t(code[2])) << 8) | u32(std::uint8_t(code[3]));
}
inline constexpr u32 kCommandQuit = fourCC("quit");
inline constexpr u32 kCommandAbout = fourCC("abou");
inline constexpr u32 kCommandPreferences = fourCC("pref");

} // namespace ZV::UIA
