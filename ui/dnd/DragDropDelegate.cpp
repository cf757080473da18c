/*
 * Holds the process-wide drag-and-drop delegate and forwards DragEventData and DNDDelegate calls
 * to it. The slot is a function-local static that starts with a do-nothing delegate. It is forced
 * into existence during static initialisation. setDragDropDelegate replaces the delegate, and
 * every forwarding call reads the slot anew, so it reaches whichever delegate is installed at the
 * time of the call.
 */
#include "ui/dnd/DragDropDelegate.h"

namespace ZV::UIA {

namespace {

// Answers every question with "nothing" and starts no drag.
class NOPDragDropDelegate final : public IDragDropDelegate {
public:
    bool getFormat(DragEventData const&, ClipBoardFormat&) const override { return false; }
    bool containsFormat(DragEventData const&, ClipBoardFormatHandle const&) const override { return false; }
    DragDropData const* getFormat(DragEventData const&, DragDropFormat const&) const override { return nullptr; }
    bool containsFormat(DragEventData const&, DragDropFormat const&) const override { return false; }
    // getExternalFileList gives no value, while getExternalText below gives an empty string, not
    // an empty optional.
    std::optional<std::vector<boost::filesystem::path>> getExternalFileList(DragEventData const&) const override { return {}; }
    std::optional<std::string> getExternalText(DragEventData const&) const override { return std::string(); }
    DragDropData* getInternalDragDropData(DragEventData const&) const override { return nullptr; }
    bool isExternalText(DragEventData const&) const override { return false; }
    bool isExternalFileList(DragEventData const&) const override { return false; }
    unsigned registerDNDFormat(char const*) const override { return 0; }
    void DoAsyncDragText(std::string const&, DragDropSupport::DropEffect, DragImagePtr, std::function<void()>) const override {}
    void DoAsyncDrag(std::shared_ptr<DragDropData>, DragDropSupport::DropEffect, WindowBase*, DragImagePtr,
        std::function<void()>) const override
    {
    }
    void DoAsyncDragWithCallback(EventTarget*, std::shared_ptr<DragDropData>, DragDropSupport::DropEffect, WindowBase*, DragImagePtr,
        std::function<void()>) const override
    {
    }
    void const* getOSHandle(DragEventData const&) const override { return nullptr; }
};

std::unique_ptr<IDragDropDelegate>& installed()
{
    // The slot is built on first call, so a call from another static initialiser still finds a
    // delegate.
    static std::unique_ptr<IDragDropDelegate> s_delegate = std::make_unique<NOPDragDropDelegate>();
    return s_delegate;
}

// Made during static initialisation, as the delegate pointer is.
[[maybe_unused]] IDragDropDelegate const& s_initial = *installed();

} // namespace

void setDragDropDelegate(std::unique_ptr<IDragDropDelegate> delegate)
{
    // The assignment destroys the previous delegate, so a reference obtained earlier from
    // getDragDropDelegate must not be used after this. An empty pointer puts a new do-nothing
    // delegate in its place.
    installed() = delegate ? std::move(delegate) : std::make_unique<NOPDragDropDelegate>();
}

// Never null: the slot is filled on first use and refilled on every replacement.
IDragDropDelegate const& getDragDropDelegate() { return *installed(); }

// The event is answered by the delegate installed at the time of the call, not by the one
// installed when the event was made.
bool DragEventData::getFormat(ClipBoardFormat& format) const { return getDragDropDelegate().getFormat(*this, format); }

bool DragEventData::containsFormat(ClipBoardFormatHandle const& handle) const
{
    return getDragDropDelegate().containsFormat(*this, handle);
}

DragDropData* DNDDelegate::getInternalDragDropData(DragEventData const& event)
{
    return getDragDropDelegate().getInternalDragDropData(event);
}

} // namespace ZV::UIA
