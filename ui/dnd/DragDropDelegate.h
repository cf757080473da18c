#pragma once
// The drag-and-drop delegate: the process-wide object that answers format and data questions
// about a drag event and starts drags. A do-nothing delegate is in place from static
// initialisation until the application installs the real one (WindowingDragDropDelegate).
// Main thread only.

#include "ui/dnd/DragDropSupport.h"

#include <boost/filesystem/path.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ZV::UIA {

class WindowBase;

class IDragDropDelegate {
public:
    using DragImagePtr = std::shared_ptr<DragDropSupport::DragImage>;

    virtual ~IDragDropDelegate() = default;
    virtual bool getFormat(DragEventData const& event, ClipBoardFormat& format) const = 0;
    virtual bool containsFormat(DragEventData const& event, ClipBoardFormatHandle const& handle) const = 0;
    // The in-process data of the drag when it is of that format, else null.
    virtual DragDropData const* getFormat(DragEventData const& event, DragDropFormat const& format) const = 0;
    virtual bool containsFormat(DragEventData const& event, DragDropFormat const& format) const = 0;
    virtual std::optional<std::vector<boost::filesystem::path>> getExternalFileList(DragEventData const& event) const = 0;
    virtual std::optional<std::string> getExternalText(DragEventData const& event) const = 0;
    // The data of the drag this program runs now, when the event carries it; else null.
    virtual DragDropData* getInternalDragDropData(DragEventData const& event) const = 0;
    virtual bool isExternalText(DragEventData const& event) const = 0;
    virtual bool isExternalFileList(DragEventData const& event) const = 0;
    virtual unsigned registerDNDFormat(char const* name) const = 0;
    virtual void DoAsyncDragText(std::string const& text, DragDropSupport::DropEffect effects, DragImagePtr image,
        std::function<void()> finished) const = 0;
    virtual void DoAsyncDrag(std::shared_ptr<DragDropData> data, DragDropSupport::DropEffect effects, WindowBase* sourceWindow,
        DragImagePtr image, std::function<void()> finished) const = 0;
    virtual void DoAsyncDragWithCallback(EventTarget* receiver, std::shared_ptr<DragDropData> data, DragDropSupport::DropEffect effects,
        WindowBase* sourceWindow, DragImagePtr image, std::function<void()> finished) const = 0;
    // The platform record of the event's exchange data; null without one.
    virtual void const* getOSHandle(DragEventData const& event) const = 0;
};

// Installs the delegate for the process (an empty pointer installs a do-nothing one); the
// previous one is destroyed.
void setDragDropDelegate(std::unique_ptr<IDragDropDelegate> delegate);
// The installed delegate; there always is one.
IDragDropDelegate const& getDragDropDelegate();

namespace DNDDelegate {
DragDropData* getInternalDragDropData(DragEventData const& event);
}

} // namespace ZV::UIA
