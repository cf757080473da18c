/*
 * Answers the drag-and-drop queries of a drag event by two separate routes. Pasteboard formats are
 * read through the event's ExchangeData, and in-process data comes from DragDropManager, looked up
 * from the event. Starting a drag only forwards to the manager. A text is first put into a
 * TextClipBoardFormat, so it travels as pasteboard data and never as in-process data.
 */
#include "ui/dnd/WindowingDragDropDelegate.h"

#include "gp/string/StringUtil.h"
#include "ui/dnd/DragDropManager.h"
#include "ui/dnd/ExchangeData.h"

namespace ZV::UIA {

bool WindowingDragDropDelegate::getFormat(DragEventData const& event, ClipBoardFormat& format) const
{
    // An event without exchange data answers false and leaves the format untouched.
    return event.data && event.data->getFormat(format);
}

bool WindowingDragDropDelegate::containsFormat(DragEventData const& event, ClipBoardFormatHandle const& handle) const
{
    return event.data && event.data->containsFormat(handle);
}

DragDropData const* WindowingDragDropDelegate::getFormat(DragEventData const& event, DragDropFormat const& format) const
{
    DragDropData const* data = DragDropManager::getInternalData(event);
    // Data of any other format id counts as absent, so a caller that casts the result to its own
    // type gets null rather than another kind.
    return data && data->getFormatId() == format.id ? data : nullptr;
}

bool WindowingDragDropDelegate::containsFormat(DragEventData const& event, DragDropFormat const& format) const
{
    return getFormat(event, format) != nullptr;
}

std::optional<std::vector<boost::filesystem::path>> WindowingDragDropDelegate::getExternalFileList(DragEventData const& event) const
{
    FileListClipBoardFormat files;
    // nullopt means there is no file list at all, which is not the same as an empty list.
    if (!getFormat(event, files))
        return std::nullopt;
    return files.files();
}

std::optional<std::string> WindowingDragDropDelegate::getExternalText(DragEventData const& event) const
{
    TextClipBoardFormat text;
    if (!getFormat(event, text))
        return std::nullopt;
    return text.getValue();
}

DragDropData* WindowingDragDropDelegate::getInternalDragDropData(DragEventData const& event) const
{
    return DragDropManager::getInternalData(event);
}

bool WindowingDragDropDelegate::isExternalText(DragEventData const& event) const
{
    // The default-made format is built only to get its handle.
    return containsFormat(event, TextClipBoardFormat().getHandle());
}

bool WindowingDragDropDelegate::isExternalFileList(DragEventData const& event) const
{
    return containsFormat(event, FileListClipBoardFormat().getHandle());
}

unsigned WindowingDragDropDelegate::registerDNDFormat(char const* name) const { return DragDropManager::registerFormat(name); }

void WindowingDragDropDelegate::DoAsyncDragText(std::string const& text, DragDropSupport::DropEffect effects, DragImagePtr image,
    std::function<void()> finished) const
{
    TextClipBoardFormat format;
    format.setValue(text);
    DragDropManager::DoDragAsync(format, effects, std::move(image), std::move(finished));
}

void WindowingDragDropDelegate::DoAsyncDrag(std::shared_ptr<DragDropData> data, DragDropSupport::DropEffect effects,
    WindowBase* sourceWindow, DragImagePtr image, std::function<void()> finished) const
{
    DragDropManager::DoDragAsync(std::move(data), effects, sourceWindow, std::move(image), std::move(finished));
}

// Differs from DoAsyncDrag only by the receiver it passes on, which is the target that gets the
// 1304 finished event.
void WindowingDragDropDelegate::DoAsyncDragWithCallback(EventTarget* receiver, std::shared_ptr<DragDropData> data,
    DragDropSupport::DropEffect effects, WindowBase* sourceWindow, DragImagePtr image, std::function<void()> finished) const
{
    DragDropManager::DoDragAsyncWithCallback(receiver, std::move(data), effects, sourceWindow, std::move(image), std::move(finished));
}

} // namespace ZV::UIA
