/*
 * Implements each IDragDropDelegate query and drag start as a thin forward to the event's exchange
 * data or to the drag-and-drop manager. It has no fields, so every member is const and its answers
 * depend only on the event and on the manager's state.
 */
#pragma once
// The drag-and-drop delegate over the pasteboard and the drag-and-drop manager, installed by the
// application object. Main thread only.

#include "ui/dnd/DragDropDelegate.h"

namespace ZV::UIA {

class WindowingDragDropDelegate final : public IDragDropDelegate {
public:
    bool getFormat(DragEventData const& event, ClipBoardFormat& format) const override;
    bool containsFormat(DragEventData const& event, ClipBoardFormatHandle const& handle) const override;
    // Returns the in-process data only when its format id equals format.id, else null.
    DragDropData const* getFormat(DragEventData const& event, DragDropFormat const& format) const override;
    bool containsFormat(DragEventData const& event, DragDropFormat const& format) const override;
    std::optional<std::vector<boost::filesystem::path>> getExternalFileList(DragEventData const& event) const override;
    std::optional<std::string> getExternalText(DragEventData const& event) const override;
    // Unlike the format lookup, returns in-process data of any format.
    DragDropData* getInternalDragDropData(DragEventData const& event) const override;
    bool isExternalText(DragEventData const& event) const override;
    bool isExternalFileList(DragEventData const& event) const override;
    unsigned registerDNDFormat(char const* name) const override;
    void DoAsyncDragText(std::string const& text, DragDropSupport::DropEffect effects, DragImagePtr image,
        std::function<void()> finished) const override;
    void DoAsyncDrag(std::shared_ptr<DragDropData> data, DragDropSupport::DropEffect effects, WindowBase* sourceWindow,
        DragImagePtr image, std::function<void()> finished) const override;
    void DoAsyncDragWithCallback(EventTarget* receiver, std::shared_ptr<DragDropData> data, DragDropSupport::DropEffect effects,
        WindowBase* sourceWindow, DragImagePtr image, std::function<void()> finished) const override;
    // The handle is the event's ExchangeData pointer, null when the event carries none.
    void const* getOSHandle(DragEventData const& event) const override { return event.data; }
};

} // namespace ZV::UIA
