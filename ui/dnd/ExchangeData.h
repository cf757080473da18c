#pragma once
// Moves clipboard formats between their bytes and the pasteboards: onto the general pasteboard
// (copy), into the items of a dragging session (drag start), and out of a pasteboard (paste,
// drop). Main thread only.

#include "ui/dnd/ClipBoardFormat.h"

#include "platform/appkit/dragging/DraggingItem.h"

#include <memory>
#include <vector>

namespace ZV::UIA {

class ExchangeData {
public:
    // Reading: the pasteboard to read (the process's pasteboards live as long as the process).
    struct IOContext {
        platform::appkit::NSPasteboard* pasteboard = nullptr;
    };

    // Wraps the pasteboard for reading.
    explicit ExchangeData(IOContext const& context);
    // Writes one format to the general pasteboard (toClipboard) or into new dragging items. On
    // failure the exchange data holds neither.
    ExchangeData(ClipBoardFormat const& format, bool toClipboard);
    ExchangeData(ExchangeData const&) = delete;
    ExchangeData& operator=(ExchangeData const&) = delete;

    // Fills the format from the pasteboard; false when it holds nothing of the format.
    bool getFormat(ClipBoardFormat& format) const;
    bool containsFormat(ClipBoardFormatHandle const& handle) const;

    platform::appkit::NSPasteboard* pasteboard() const { return m_pasteboard; }
    // The dragging items made for a drag (null for reading, after a copy and after a failure).
    std::vector<platform::appkit::NSDraggingItem>* draggingItems() const { return m_items.get(); }

private:
    bool addItemsToPasteboard(ClipBoardFormat const& format);
    bool addItemsToDragItems(ClipBoardFormat const& format);

    platform::appkit::NSPasteboard* m_pasteboard = nullptr;
    std::unique_ptr<std::vector<platform::appkit::NSDraggingItem>> m_items;
};

// The lazily written pasteboard item of a drag: text, file URL and private data, at most one of
// each, offered in the order file URL, text, private type.
class PasteboardItemWriter final : public platform::appkit::NSPasteboardWriting {
public:
    std::vector<std::string> writableTypesForPasteboard() const override;
    std::optional<platform::appkit::PasteboardData> pasteboardPropertyListForType(std::string const& type) const override
    {
        return findWritableData(type);
    }

    // File-URL type: the file URL; a plain-text type (UTF-16, UTF-8, generic): the text; any
    // other type: the private data, whose type the writer remembers.
    void assignWritableData(platform::appkit::PasteboardData data, std::string const& type);
    std::optional<platform::appkit::PasteboardData> findWritableData(std::string const& type) const;

private:
    std::optional<platform::appkit::PasteboardData> m_dataString;
    std::optional<platform::appkit::PasteboardData> m_dataFileURL;
    std::optional<platform::appkit::PasteboardData> m_dataInternal;
    std::string m_typeInternal;
};

// Copy and paste through the general pasteboard.
class ClipBoard {
public:
    static void setFormat(ClipBoardFormat const& format);
    static bool getFormat(ClipBoardFormat& format);
};

} // namespace ZV::UIA
