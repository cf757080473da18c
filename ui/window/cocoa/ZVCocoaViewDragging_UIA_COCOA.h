#pragma once
// The drag-and-drop half of the run-time view: as a destination it hands the drag's requests,
// drops and leaves to the drag-and-drop manager; as the source of a drag started here it gives
// the allowed operations and reports the end. Main thread only.

#include "gp/objc/ClassFactory.h"

namespace ZV::UIA::COCOA {

class ViewDragging {
public:
    // Adds the dragging methods to the view class under construction.
    static void addMethods(ZV::GP::OBJC::ClassFactory& factory);
    // Makes the view a destination for UTF-8 text, file URLs and the program's private drags.
    static void registerDraggedTypes(id view);

    // AppKit's operations and the program's effects and results.
    static unsigned long operationForEffect(unsigned effect);
    static unsigned dropResultForOperation(unsigned long operation);
};

} // namespace ZV::UIA::COCOA
