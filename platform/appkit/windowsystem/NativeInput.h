#pragma once
// User input as a window-system back end reports it: already in the terms of Cocoa's NSEvent
// (modifier flags, Apple virtual key codes, the characters of the key with and without
// modifiers, button numbers), so that the AppKit layer only routes it. Positions are client
// pixels, top-down. The back end maps the keyboard: the Linux Ctrl key gives the Command flag,
// Super the Control flag, Alt the Option flag (see x11/KeyboardInput.h).

#include <cstdint>
#include <string>

namespace platform::appkit {

struct NativeInputEvent {
    enum class Kind {
        ButtonDown, // button, x, y
        ButtonUp, // button, x, y
        Motion, // x, y (pointer moved, a button possibly held)
        Enter, // the pointer entered the client area at x, y
        Leave, // the pointer left the client area
        Wheel, // x, y, deltaX, deltaY, precise
        KeyDown, // keyCode, characters, charactersIgnoringModifiers, isRepeat
        KeyUp, // keyCode, characters, charactersIgnoringModifiers
        FlagsChanged, // keyCode of the modifier key, modifierFlags after the change
    };
    Kind kind = Kind::Motion;
    int x = 0, y = 0;
    // NSEvent's buttonNumber: 0 left, 1 right, 2 middle, 3 and up further buttons.
    int button = 0;
    // NSEventModifierFlags (platform/appkit/event/NSEvent.h).
    std::uint64_t modifierFlags = 0;
    // Scroll amounts: lines of a classic wheel, or pixels when precise; positive is up and left.
    double deltaX = 0, deltaY = 0;
    bool precise = false;
    std::uint16_t keyCode = 0;
    std::u16string characters, charactersIgnoringModifiers;
    bool isRepeat = false;
};

} // namespace platform::appkit
