#pragma once
// The pasteboard stand-in (NSPasteboard, NSPasteboardItem, NSPasteboardWriting): pasteboards
// hold items, each offering data under one or more type identifiers. An item is either written
// at once (NSPasteboardItem with setData:forType:) or lazily: a writer object names its types
// and produces the data only when a reader asks for it.
//
// Two pasteboards exist, both for the whole process: the general pasteboard (copy and paste)
// and the drag pasteboard (the items of the running dragging session). The general pasteboard
// is shared with other programs through the clipboard back end (clipboard/ClipboardSystem.h):
// on X11 it is the CLIPBOARD selection, headless it stays inside the process.
//
// Reading (readObjectsForClasses:, canReadItemWithDataConformingToTypes:) follows AppKit:
//   NSString       from an item with UTF-16 (host byte order), UTF-8 or generic plain text;
//   NSURL          from an item with a file URL whose text is a valid URL;
//   NSPasteboardItem  from any item;
// each item gives one object, of the first class in the list that it can give; items that give
// none are skipped. Type conformance: the UTF-16 and UTF-8 plain-text types conform to the
// generic plain-text type, the file-URL type to the URL type.
//
// Main thread only. Reading the general pasteboard while another program owns the clipboard
// blocks for the transfer, bounded by the back end (at most 2 s a request on X11).

#include "platform/foundation/url/NSURL.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace platform::appkit {

using PasteboardData = std::vector<std::uint8_t>;

// The system's uniform type identifiers the program reads and writes.
inline constexpr char kUTTypeUTF16PlainText[] = "public.utf16-plain-text";
inline constexpr char kUTTypeUTF8PlainText[] = "public.utf8-plain-text";
inline constexpr char kUTTypePlainText[] = "public.plain-text";
inline constexpr char kUTTypeFileURL[] = "public.file-url";
inline constexpr char kUTTypeURL[] = "public.url";

// True when `type` is `conformsTo` or one of its more specific types (see above).
bool UTTypeConformsTo(std::string const& type, std::string const& conformsTo);

// NSPasteboardWriting: an object that can go onto a pasteboard. Called on the main thread, any
// number of times, while the object is on a pasteboard.
class NSPasteboardWriting {
public:
    virtual ~NSPasteboardWriting() = default;
    // The types it offers, preferred first.
    virtual std::vector<std::string> writableTypesForPasteboard() const = 0;
    // Its data for one of those types; no value for any other type.
    virtual std::optional<PasteboardData> pasteboardPropertyListForType(std::string const& type) const = 0;
};

// An item with its data set at once; also what readers get for the class NSPasteboardItem
// (then it holds a copy of the item's data for every type it offers).
class NSPasteboardItem final : public NSPasteboardWriting {
public:
    // Sets (or replaces) the data of the type; the item keeps a copy. Always true.
    bool setDataForType(PasteboardData data, std::string const& type);
    // The data of the type, or no value.
    std::optional<PasteboardData> dataForType(std::string const& type) const;
    std::vector<std::string> types() const;

    std::vector<std::string> writableTypesForPasteboard() const override { return types(); }
    std::optional<PasteboardData> pasteboardPropertyListForType(std::string const& type) const override
    {
        return dataForType(type);
    }

private:
    std::vector<std::pair<std::string, PasteboardData>> m_entries;
};

// The classes readObjectsForClasses: can make, and what it makes of an item.
enum class PasteboardClass { NSString, NSURL, NSPasteboardItem };
using PasteboardObject = std::variant<std::u16string, foundation::NSURL, std::shared_ptr<NSPasteboardItem const>>;

class NSPasteboard {
public:
    // The process's two pasteboards (made on first use, never destroyed).
    static NSPasteboard& generalPasteboard();
    static NSPasteboard& dragPasteboard();

    // Removes every item; the general pasteboard gives up the clipboard. Returns the change
    // count, which grows by one with every clearContents.
    long clearContents();
    // Appends the objects as items (the pasteboard shares them with the caller). On the general
    // pasteboard the lazily written items are asked for their data now, and the contents are
    // offered to other programs. False, with nothing added, when `objects` holds a null.
    bool writeObjects(std::vector<std::shared_ptr<NSPasteboardWriting>> const& objects);

    // Whether an item offers one of the types (or a type conforming to one).
    bool canReadItemWithDataConformingToTypes(std::vector<std::string> const& types);
    // The objects, in item order (see the reading rules above); no value when no item gave one.
    std::optional<std::vector<PasteboardObject>> readObjectsForClasses(std::vector<PasteboardClass> const& classes);
    // Every item as an NSPasteboardItem with all its data.
    std::vector<std::shared_ptr<NSPasteboardItem const>> pasteboardItems();

    long changeCount() const { return m_changeCount; }

private:
    explicit NSPasteboard(bool general) : m_general(general) {}
    // The items to read: the own ones, or those another program put on the clipboard.
    std::vector<std::shared_ptr<NSPasteboardItem const>> currentItems();

    bool m_general;
    long m_changeCount = 0;
    std::vector<std::shared_ptr<NSPasteboardWriting>> m_items;
};

} // namespace platform::appkit
