#pragma once
// Keyboard state shared by the UI layer: the modal key-input flag that the widget library's
// windowing pane sets (the back end does not read it) and the modifier keys held now.
// Main thread.

#include "ui/event/EventIds.h"

namespace ZV::UIA {

class InputState {
public:
    static void setModalKeyInput(bool modal) { s_modalKeyInput = modal; }
    static bool getModalKeyInput() { return s_modalKeyInput; }
    // The modifier bits (ui/event/EventData.h) of the keyboard's current state.
    static u32 getSyncModifierKeys();

private:
    static bool s_modalKeyInput;
};

} // namespace ZV::UIA
