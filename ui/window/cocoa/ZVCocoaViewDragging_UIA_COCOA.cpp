/*
 * Bridges AppKit dragging to the drag-and-drop manager. As a destination, the entered and updated
 * callbacks share one handler that turns the drag's location, modifiers and pasteboard into a
 * request event and answers with the effect chosen there; the drop goes through the same handler
 * as a receive event, and an exit sends a leave event. As a drag source, the allowed operations
 * and the handling of modifier keys come from the drag record shared by the view's input, and the
 * session's end is reported as a drop result.
 */
#include "ui/window/cocoa/ZVCocoaViewDragging_UIA_COCOA.h"

#include "platform/appkit/dragging/Dragging.h"
#include "ui/dnd/ClipBoardFormat.h"
#include "ui/dnd/DragDropManager.h"
#include "ui/dnd/ExchangeData.h"
#include "ui/keyboard/InputState.h"
#include "ui/window/cocoa/WindowImplCocoa.h"
#include "ui/window/cocoa/ZVCocoaViewInput_UIA_COCOA.h"
#include "ui/window/cocoa/ZVCocoaView_UIA_COCOA.h"

#include <cmath>

namespace ZV::UIA::COCOA {

namespace pa = platform::appkit;
using platform::objc::selector;
using platform::objc::send;

namespace {

u32 offeredEffects(pa::NSUInteger mask)
{
    // Turns AppKit's operation mask into effect bits: copy 1, move 2, link 4. A mask offering copy
    // and link gives 5; any other operation in the mask is dropped.
    return ((mask & pa::NSDragOperationCopy) ? 1u : 0u) | ((mask & pa::NSDragOperationMove) ? 2u : 0u)
        | ((mask & pa::NSDragOperationLink) ? 4u : 0u);
}

// A request (entered or updated) or the drop; the operation to report to AppKit.
pa::NSUInteger handleDragDropEvent(id view, pa::NSDraggingInfo* info, bool isRequest)
{
    // Without a window implementation or drag info the view refuses the drag outright.
    WindowImplBase* impl = View::getImpl(view);
    if (!impl || !info)
        return pa::NSDragOperationNone;
    // Converting from a nil view takes the point from the window's base coordinates into the
    // view's own.
    pa::NSPoint const p = send<pa::NSPoint>(view, selector("convertPoint:fromView:"), info->draggingLocation(), static_cast<id>(nil));
    // Truncation goes toward zero: 12.7 becomes 12 and -0.5 becomes 0.
    GP::Point const position{static_cast<std::int32_t>(std::trunc(p.x)), static_cast<std::int32_t>(std::trunc(p.y))};
    u32 const modifiers = InputState::getSyncModifierKeys();
    ExchangeData const exchange(ExchangeData::IOContext{&info->draggingPasteboard()});
    WindowBase& window = impl->getWindow();
    bool accepted = false;
    u32 effect = 0;
    if (isRequest) {
        DragDropRequestEventData request;
        request.position = position;
        request.modifiers = modifiers;
        request.data = &exchange;
        request.offeredEffects = offeredEffects(info->draggingSourceOperationMask());
        // The answer is read back from the request after the manager has handled it, so the effect
        // is only meaningful when accepted is true.
        accepted = DragDropManager::handleDragRequestEvent(&window, &request, &window);
        effect = request.answerEffect;
    } else {
        DragDropReceiveEventData receive;
        receive.position = position;
        receive.modifiers = modifiers;
        receive.data = &exchange;
        accepted = DragDropManager::handleDragReceiveEvent(&receive);
        effect = receive.dropEffect;
    }
    // The observer flag is stripped before mapping, so only a single effect of 1, 2 or 4 gives an
    // operation; an accepted answer of 3 (copy and move) still reports none to AppKit.
    return accepted ? ViewDragging::operationForEffect(effect & ~DragDropRequestEventData::kObserverFlag) : pa::NSDragOperationNone;
}

// Also registered for draggingUpdated:, so every move over the view is sent as a fresh request.
pa::NSUInteger draggingEntered(id self, SEL, pa::NSDraggingInfo* info) { return handleDragDropEvent(self, info, true); }

void draggingExited(id self, SEL, pa::NSDraggingInfo*)
{
    // A view without an implementation sends no leave event.
    if (!View::getImpl(self))
        return;
    DragDropLeavedEventData leave;
    DragDropManager::handleDragLeavedEvent(&leave);
}

BOOL performDragOperation(id self, SEL, pa::NSDraggingInfo* info)
{
    // The drop succeeds exactly when the receive handler accepted it and its effect maps to an
    // operation.
    return handleDragDropEvent(self, info, false) != pa::NSDragOperationNone ? YES : NO;
}

pa::NSUInteger sourceOperationMask(id, SEL, pa::NSDraggingSession*, pa::NSInteger)
{
    ViewInput::DragViewData* data = nullptr;
    // Without a shared drag record the source allows no operation.
    return ViewInput::getDragViewData(data) ? data->sourceOperationMask : pa::NSUInteger(pa::NSDragOperationNone);
}

void draggingEnded(id, SEL, pa::NSDraggingSession*, pa::NSPoint, pa::NSUInteger operation)
{
    // The operation is mapped to a drop result and reported first; only then is the drag marked as
    // no longer in progress.
    DragDropManager::handleDragFinishedEvent(static_cast<DragDropSupport::DropResult>(ViewDragging::dropResultForOperation(operation)));
    DragDropManager::setDragInProgress(false);
}

BOOL ignoreModifierKeys(id, SEL, pa::NSDraggingSession*)
{
    ViewInput::DragViewData* data = nullptr;
    // With fewer than two allowed operations the modifier keys have nothing to choose between, so
    // AppKit is told to ignore them; without a drag record the answer is NO.
    return ViewInput::getDragViewData(data) && data->allowedOperationCount < 2 ? YES : NO;
}

} // namespace

unsigned long ViewDragging::operationForEffect(unsigned effect)
{
    // Only a single effect bit maps to an operation; combined bits fall through to none.
    switch (effect) {
    case 1: return pa::NSDragOperationCopy;
    case 2: return pa::NSDragOperationMove;
    case 4: return pa::NSDragOperationLink;
    default: return pa::NSDragOperationNone; // 0, 3 and above 4
    }
}

unsigned ViewDragging::dropResultForOperation(unsigned long operation)
{
    // Only exact single operations map; a combined mask such as copy together with move falls to
    // the failed result.
    switch (operation) {
    case pa::NSDragOperationNone: return DragDropSupport::kDropResultNone;
    case pa::NSDragOperationCopy: return DragDropSupport::kDropResultCopy;
    case pa::NSDragOperationLink: return DragDropSupport::kDropResultLink;
    case pa::NSDragOperationGeneric: return DragDropSupport::kDropResultGeneric;
    case pa::NSDragOperationMove: return DragDropSupport::kDropResultMove;
    case pa::NSDragOperationDelete: return DragDropSupport::kDropResultDelete;
    default: return DragDropSupport::kDropResultFailed;
    }
}

void ViewDragging::addMethods(ZV::GP::OBJC::ClassFactory& factory)
{
    factory.addProtocol("NSDraggingSource");
    factory.addMethod(selector("draggingEntered:"), &draggingEntered);
    // Updates reuse the entered handler, so a drag hovering over the view keeps asking the
    // manager.
    factory.addMethod(selector("draggingUpdated:"), &draggingEntered);
    factory.addMethod(selector("draggingExited:"), &draggingExited);
    factory.addMethod(selector("performDragOperation:"), &performDragOperation);
    factory.addMethod(selector("draggingSession:sourceOperationMaskForDraggingContext:"), &sourceOperationMask);
    factory.addMethod(selector("draggingSession:endedAtPoint:operation:"), &draggingEnded);
    factory.addMethod(selector("ignoreModifierKeysForDraggingSession:"), &ignoreModifierKeys);
}

void ViewDragging::registerDraggedTypes(id view)
{
    // Only drags carrying one of these pasteboard types reach the destination methods above.
    pa::NSViewRegisterForDraggedTypes(
        view, {pa::kUTTypeUTF8PlainText, pa::kUTTypeFileURL, InternalClipBoardFormat::FormatHandle().typeName()});
}

} // namespace ZV::UIA::COCOA
