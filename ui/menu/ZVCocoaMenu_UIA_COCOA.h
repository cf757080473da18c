#pragma once
// The run-time menu classes: ComZavelCocoaMenu (an NSMenu that knows the UIA event target of
// its events, or passes them to its supermenu) and ComZavelCocoaMenuItem (an NSMenuItem that
// reports clicks as kEventCommand and validation as kEventCommandValidate). Main thread.

#include "platform/objc/Runtime.h"
#include "ui/event/EventTarget.h"

namespace ZV::UIA::COCOA {

class Menu {
public:
    // A new menu (one reference, owned by the caller) whose events go to the target (null:
    // to its supermenu); it is its own delegate. Nil when the class could not be made.
    static id create(EventTarget* target);
};

class MenuItem {
public:
    // A new item (one reference, owned by the caller) that is its own target with the action
    // onItemClicked:. Nil when the class could not be made.
    static id create();
};

} // namespace ZV::UIA::COCOA
