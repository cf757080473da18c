/*
 * Defines the modal flag, off at start, and reads the held modifiers from Cocoa's current event
 * flags.
 */
#include "ui/keyboard/InputState.h"

#include "platform/appkit/event/NSEvent.h"
#include "ui/event/EventData.h"

namespace ZV::UIA {

bool InputState::s_modalKeyInput = false;

u32 InputState::getSyncModifierKeys() { return modifiersFromCocoaFlags(platform::appkit::NSEventCurrentModifierFlags()); }

} // namespace ZV::UIA
