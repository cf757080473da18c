#pragma once
// Event payloads: plain records owned by the sender (as a rule on its stack), valid only during
// the call; receivers never keep the pointer. Events without payload pass an empty EventData.
// A handler of a question writes its answer into the payload.
//
// Mouse payloads: ui/event/MouseEventData.h; the menu and drag-and-drop payloads live with the
// menus and the drag-and-drop manager.

#include "ui/event/EventIds.h"

#include <cstdint>
#include <string>

namespace ZV::UIA {

struct EventData {
};

// Modifier bits of mouse, wheel and key payloads.
enum eModifierKeys : u32 {
    kModifierCapsLock = 0x02000000,
    kModifierShift = 0x10000000,
    kModifierCommand = 0x20000000,
    kModifierControl = 0x40000000,
    kModifierOption = 0x80000000,
};

// The modifier bits of Cocoa's modifier flags: Caps Lock (bit 16) and Command (bit 20) shifted
// left by 9, Shift (bit 17) by 11, Control (bit 18) and Option (bit 19) by 12.
constexpr u32 modifiersFromCocoaFlags(std::uint64_t flags)
{
    u32 const f = static_cast<u32>(flags);
    return ((f & (1u << 16)) << 9) | ((f & (1u << 20)) << 9) | ((f & (1u << 17)) << 11) | ((f & (1u << 18)) << 12)
        | ((f & (1u << 19)) << 12);
}

struct KeyEventData : EventData {
    u32 key = 0;   // UI key code combined with the modifier bits
    u32 value = 0; // the key's scan value
    bool firstPress = true; // false for an auto-repeat
};

// Text-editing commands of KeyCommandEventData.
enum eKeyCommand : std::int32_t {
    kKeyCommandLeft = 0,
    kKeyCommandRight = 1,
    kKeyCommandUp = 2,
    kKeyCommandDown = 3,
    kKeyCommandLineStart = 4,
    kKeyCommandLineEnd = 5,
    kKeyCommandDeleteForward = 8,
    kKeyCommandDeleteBackward = 9,
};

struct KeyCommandEventData : EventData {
    std::int32_t command = 0;
    std::int32_t extendSelection = 0; // 1: the command also extends the selection
};

// 1102 and 10006: UTF-8 text.
struct TextEventData : EventData {
    std::string text;
};

// 1104: marked text and the caret index.
struct MarkedTextEventData : TextEventData {
    std::uint64_t caretIndex = 0;
};

// 1103: the modifier bits and the key code of the modifier key.
struct ModifiersEventData : EventData {
    u32 modifiers = 0;
    u32 keyCode = 0;
};

// 1200: a four-character code such as 'quit', or a number of the application's own.
struct CommandEventData : EventData {
    explicit CommandEventData(u32 id = 0) : commandId(id) {}
    u32 commandId;
};

// Questions: preset true by the sender; a handler sets false to refuse.
struct BoolEventData : EventData {
    explicit BoolEventData(bool preset = true) : answer(preset) {}
    bool answer;
};

// 10003: the path of the file to open.
struct OpenFileEventData : EventData {
    std::string const* path = nullptr;
};

// 1000003: a 32-bit zero.
struct ResizedEventData : EventData {
    std::uint32_t zero = 0;
};

// 1000010: limit flags (1 minimum, 2 maximum) with the sizes, filled by the handler.
struct SizeLimitsEventData : EventData {
    u32 flags = 0;
    std::int32_t minWidth = 0, minHeight = 0, maxWidth = 0, maxHeight = 0;
};

// 1000015.
struct BackingScaleEventData : EventData {
    float scale = 1.0f;
};

} // namespace ZV::UIA
