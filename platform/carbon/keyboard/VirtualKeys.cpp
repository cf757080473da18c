/*
 * Converts between Linux evdev key codes and Apple virtual key codes through two arrays built at
 * compile time from one list of pairs. Tables fills the evdev-indexed array with kVirtualKeyNone
 * and the virtual-key-indexed array with 0, then writes every pair of kKeys into both. The two
 * lookup functions only check bounds and index, so they keep no state and can run on any thread.
 */
#include "platform/carbon/keyboard/VirtualKeys.h"

#include <array>
#include <utility>

namespace platform::carbon {

namespace {

// evdev code (linux/input-event-codes.h) -> virtual key.
constexpr std::pair<std::uint32_t, std::uint16_t> kKeys[] = {
    {1, kVK_Escape}, {2, kVK_ANSI_1}, {3, kVK_ANSI_2}, {4, kVK_ANSI_3}, {5, kVK_ANSI_4},
    {6, kVK_ANSI_5}, {7, kVK_ANSI_6}, {8, kVK_ANSI_7}, {9, kVK_ANSI_8}, {10, kVK_ANSI_9},
    {11, kVK_ANSI_0}, {12, kVK_ANSI_Minus}, {13, kVK_ANSI_Equal}, {14, kVK_Delete}, {15, kVK_Tab},
    {16, kVK_ANSI_Q}, {17, kVK_ANSI_W}, {18, kVK_ANSI_E}, {19, kVK_ANSI_R}, {20, kVK_ANSI_T},
    {21, kVK_ANSI_Y}, {22, kVK_ANSI_U}, {23, kVK_ANSI_I}, {24, kVK_ANSI_O}, {25, kVK_ANSI_P},
    {26, kVK_ANSI_LeftBracket}, {27, kVK_ANSI_RightBracket}, {28, kVK_Return}, {29, kVK_Command},
    {30, kVK_ANSI_A}, {31, kVK_ANSI_S}, {32, kVK_ANSI_D}, {33, kVK_ANSI_F}, {34, kVK_ANSI_G},
    {35, kVK_ANSI_H}, {36, kVK_ANSI_J}, {37, kVK_ANSI_K}, {38, kVK_ANSI_L},
    {39, kVK_ANSI_Semicolon}, {40, kVK_ANSI_Quote}, {41, kVK_ANSI_Grave}, {42, kVK_Shift},
    {43, kVK_ANSI_Backslash}, {44, kVK_ANSI_Z}, {45, kVK_ANSI_X}, {46, kVK_ANSI_C},
    {47, kVK_ANSI_V}, {48, kVK_ANSI_B}, {49, kVK_ANSI_N}, {50, kVK_ANSI_M}, {51, kVK_ANSI_Comma},
    {52, kVK_ANSI_Period}, {53, kVK_ANSI_Slash}, {54, kVK_RightShift},
    {55, kVK_ANSI_KeypadMultiply}, {56, kVK_Option}, {57, kVK_Space}, {58, kVK_CapsLock},
    {59, kVK_F1}, {60, kVK_F2}, {61, kVK_F3}, {62, kVK_F4}, {63, kVK_F5}, {64, kVK_F6},
    {65, kVK_F7}, {66, kVK_F8}, {67, kVK_F9}, {68, kVK_F10}, {69, kVK_ANSI_KeypadClear},
    {71, kVK_ANSI_Keypad7}, {72, kVK_ANSI_Keypad8}, {73, kVK_ANSI_Keypad9},
    {74, kVK_ANSI_KeypadMinus}, {75, kVK_ANSI_Keypad4}, {76, kVK_ANSI_Keypad5},
    {77, kVK_ANSI_Keypad6}, {78, kVK_ANSI_KeypadPlus}, {79, kVK_ANSI_Keypad1},
    {80, kVK_ANSI_Keypad2}, {81, kVK_ANSI_Keypad3}, {82, kVK_ANSI_Keypad0},
    {83, kVK_ANSI_KeypadDecimal}, {86, kVK_ISO_Section}, {87, kVK_F11}, {88, kVK_F12},
    {96, kVK_ANSI_KeypadEnter}, {97, kVK_RightCommand}, {98, kVK_ANSI_KeypadDivide},
    {100, kVK_RightOption}, {102, kVK_Home}, {103, kVK_UpArrow}, {104, kVK_PageUp},
    {105, kVK_LeftArrow}, {106, kVK_RightArrow}, {107, kVK_End}, {108, kVK_DownArrow},
    {109, kVK_PageDown}, {110, kVK_Help}, {111, kVK_ForwardDelete}, {117, kVK_ANSI_KeypadEquals},
    {125, kVK_Control}, {126, kVK_RightControl},
};

// toVirtual is indexed by evdev code and toEvdev by virtual key. So every evdev code in kKeys must
// stay below 256 and every virtual key below 128. A virtual key listed twice would keep only its
// last evdev code in toEvdev.
struct Tables {
    std::array<std::uint16_t, 256> toVirtual{};
    std::array<std::uint32_t, 128> toEvdev{};
    constexpr Tables()
    {
        toVirtual.fill(kVirtualKeyNone);
        for (auto const& [evdev, vk] : kKeys) {
            toVirtual[evdev] = vk;
            toEvdev[vk] = evdev;
        }
    }
};
constexpr Tables kTables;

} // namespace

// Codes past the array give kVirtualKeyNone, and so do unlisted codes inside it. For example, 30
// gives kVK_ANSI_A (0), while 0 and 100000 both give kVirtualKeyNone.
std::uint16_t virtualKeyFromEvdev(std::uint32_t evdevCode)
{
    return evdevCode < kTables.toVirtual.size() ? kTables.toVirtual[evdevCode] : kVirtualKeyNone;
}

// Unlisted virtual keys read a zero-filled slot, and keys from 128 up, kVirtualKeyNone among them,
// fail the bound and give 0. kVK_ANSI_A (0) gives 30.
std::uint32_t evdevFromVirtualKey(std::uint16_t virtualKey)
{
    return virtualKey < kTables.toEvdev.size() ? kTables.toEvdev[virtualKey] : 0;
}

} // namespace platform::carbon
