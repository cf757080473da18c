#pragma once
// Shared between the mouse and keyboard halves of the view's input.

#include "ui/window/cocoa/ZVCocoaViewInput_UIA_COCOA.h"

namespace ZV::UIA::COCOA::DETAIL {

IViewInputSink* sinkOf(id view);

// One per view, behind its "pTextInputState" variable.
struct TextInputState {
    bool textHandled = false;
    int keyDownDepth = 0;
};
TextInputState* textInputState(id view);

void addKeyboardMethods(ZV::GP::OBJC::ClassFactory& factory);

} // namespace ZV::UIA::COCOA::DETAIL
