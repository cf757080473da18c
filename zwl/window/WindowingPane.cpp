/*
 * Forwards the pane's window services to the platform window that getWindow() returns, and skips
 * each one when there is no window; in that case the clipboard read yields an empty string and the
 * screen translation stops at window coordinates. Window events arrive at onEvent, which sends the
 * whole drag id range to onDragDrop and answers key resignation and deactivation itself before the
 * base pane sees them. onDragDrop records the request position, lets the pane filter it and find a
 * target, and then offers the request to the target and each of its ancestors in turn, passing
 * each one its own local position.
 */
#include "zwl/window/WindowingPane.h"

#include "ui/display/Cursor.h"
#include "ui/display/CursorManager.h"
#include "ui/dnd/ClipBoardFormat.h"
#include "ui/dnd/DragDropSupport.h"
#include "ui/dnd/ExchangeData.h"
#include "ui/filedialog/FileDialog.h"
#include "ui/keyboard/InputState.h"
#include "ui/window/WindowBase.h"

namespace ZV::ZWL {

GP::Point WindowingPane::translateToScreen(GP::Point const& point)
{
    // The point is first mapped to window coordinates; toScreen then changes p in place, so with
    // no window the result stays in window coordinates.
    GP::Point p = translateToWindow(point);
    if (UIA::WindowBase* window = getWindow())
        window->toScreen(p);
    return p;
}

void WindowingPane::setModalKeyInput(bool on)
{
    if (getWindow() && UIA::InputState::getModalKeyInput())
        UIA::InputState::setModalKeyInput(on);
}

void WindowingPane::setKeyFocus()
{
    if (UIA::WindowBase* window = getWindow())
        window->setKeyFocus();
}

void WindowingPane::killFocus()
{
    UIA::WindowBase* window = getWindow();
    Widget* focus = getFocusWidget();
    // With no focus widget nothing is marked and the window keeps its key focus.
    if (!window || !focus)
        return;
    // The widget is marked invalid before the focus is cleared, so it repaints without its focus
    // look; the local pointer stays usable after clearFocus.
    focus->setInvalid(0);
    clearFocus();
    window->releaseKeyFocus();
}

void WindowingPane::textInputStart(UIA::TextInputBase* client)
{
    if (UIA::WindowBase* window = getWindow())
        window->setTextInputClient(client);
}

void WindowingPane::textInputEnd()
{
    if (UIA::WindowBase* window = getWindow())
        window->setTextInputClient(nullptr);
}

void WindowingPane::textInputResetMarkedRange()
{
    if (UIA::WindowBase* window = getWindow())
        window->textInputResetMarkedRange();
}

void WindowingPane::setCursor(eStdCursor cursor)
{
    // The standard cursor is mapped to a native handle and then goes through the native overload,
    // which checks the window again.
    if (getWindow())
        setCursor(UIA::CursorManager::getStdCursor(cursor));
}

void WindowingPane::setCursor(void* nativeCursor)
{
    if (UIA::WindowBase* window = getWindow())
        window->setCursor(nativeCursor);
}

void WindowingPane::resetCursor()
{
    if (UIA::WindowBase* window = getWindow())
        window->resetCursor();
}

void WindowingPane::setCursorPos(GP::Point const& point)
{
    // The cursor call is global and takes the point as given; the window only decides whether it
    // runs.
    if (getWindow())
        UIA::Cursor::setCursorPos(point);
}

void WindowingPane::startRelativeMouseMove()
{
    if (UIA::WindowBase* window = getWindow())
        window->startRelativeMouseMove();
}

void WindowingPane::stopRelativeMouseMove()
{
    if (UIA::WindowBase* window = getWindow())
        window->stopRelativeMouseMove();
}

std::string WindowingPane::getTextFromClipboard()
{
    if (!getWindow())
        return {};
    UIA::TextClipBoardFormat text;
    // An empty string also comes back when the clipboard holds no text in this format.
    return UIA::ClipBoard::getFormat(text) ? text.getValue() : std::string();
}

void WindowingPane::copyToClipboard(std::string const& text)
{
    if (!getWindow())
        return;
    UIA::TextClipBoardFormat format;
    format.setValue(text);
    UIA::ClipBoard::setFormat(format);
}

void WindowingPane::openFileDialog(bool save, std::string const& caption, std::string const& initialPath,
                                   std::function<void(std::string const&)> chosen)
{
    if (!getWindow())
        return;
    UIA::FileDialog dialog;
    dialog.setCaption(caption);
    dialog.setInitialFile(initialPath);
    // The callback runs only when the dialog returns true and a callback was given; a cancelled
    // dialog calls nothing.
    if (dialog.doModal(save ? UIA::FileDialog::eSaveFile : UIA::FileDialog::eOpenFile, nullptr) && chosen)
        chosen(dialog.getFileName());
}

bool WindowingPane::onEvent(UIA::u32 id, UIA::EventData* data)
{
    // Every id in the drag range stops here, even when onDragDrop returns false, so the base pane
    // never sees a drag event.
    if (id >= UIA::kEventDragFirst && id <= UIA::kEventDragLast)
        return onDragDrop(id, data);
    switch (id) {
    case UIA::kEventWindowResignedKey:
        if (Widget* focus = getFocusWidget()) {
            focus->setInvalid(0);
            clearFocus();
        }
        // The event counts as handled whether or not a widget had the focus.
        return true;
    case UIA::kEventWindowDeactivated:
        // A button held at this moment gets its release (and no click), so that nothing it
        // started on the press (an auto-repeat) runs on without end.
        cancelMouseCapture();
        return true;
    default:
        return Pane::onEvent(id, data);
    }
}

bool WindowingPane::onDragDrop(UIA::u32 id, UIA::EventData* data)
{
    if (id != UIA::kEventDragRequest)
        return false;
    // Only the request id reaches this point, so the data is taken to be request data.
    auto& request = *static_cast<UIA::DragDropRequestEventData*>(data);
    // The position is recorded before filtering, so it updates even when the request is filtered
    // or no widget is under it.
    setLastMousePosition(request.position);
    auto const [filtered, target] = filterDragDropRequestEventAndLocateTarget(id, request);
    if (filtered)
        return true;
    GP::Point const position = request.position;
    // A null target asks nobody and the request is refused.
    for (Widget* widget = target.get(); widget; widget = widget->getParent()) {
        // The shared pointer keeps the widget alive while its own handler runs, even if the
        // handler detaches it from the tree.
        std::shared_ptr<Widget> const keep = widget->shared_from_this();
        GP::Point const origin = widget->getAbsolutePos();
        // Each widget gets the position relative to its own origin; for example, a request at
        // (30,15) reaches a widget whose absolute position is (10,10) as (20,5).
        request.position = {position.x - origin.x, position.y - origin.y};
        bool const accepted = widget->onEvent(id, &request);
        // The original position is restored before the result is checked, so the caller gets its
        // data back unchanged whether or not a widget accepted.
        request.position = position;
        if (accepted)
            return true;
    }
    return false;
}

} // namespace ZV::ZWL
