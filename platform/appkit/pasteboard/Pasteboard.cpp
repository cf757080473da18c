/*
 * Implements pasteboard items and the two process-wide pasteboards on top of the clipboard back
 * end. An item keeps type and data pairs in the order the types were first set. A pasteboard keeps
 * the writer objects it was given; for reading, it turns each one into an NSPasteboardItem by
 * asking the writer for every type it offers. The general pasteboard sends a snapshot to
 * clipboardSystem() on every clear and write. On reading it prefers what another program offers
 * and falls back to its own items. Reading by class walks the items and takes, for each item, the
 * first requested class it can make.
 */
#include "platform/appkit/pasteboard/Pasteboard.h"

#include "platform/appkit/pasteboard/ClipboardSystem.h"
#include "platform/foundation/strings/Utf.h"

#include <algorithm>
#include <cstring>

namespace platform::appkit {

namespace {

// The more specific types of a type, besides itself.
bool isMoreSpecific(std::string const& type, std::string const& general)
{
    // Only these two general types have more specific types here. For example,
    // isMoreSpecific("public.utf8-plain-text", "public.plain-text") is true. Equality is handled
    // separately by UTTypeConformsTo.
    if (general == kUTTypePlainText)
        return type == kUTTypeUTF16PlainText || type == kUTTypeUTF8PlainText;
    if (general == kUTTypeURL)
        return type == kUTTypeFileURL;
    return false;
}

std::u16string utf16FromUtf8(PasteboardData const& bytes)
{
    return foundation::utfConvert<char16_t>(bytes.data(), bytes.data() + bytes.size());
}

std::optional<std::u16string> stringOf(NSPasteboardItem const& item)
{
    // UTF-16 data is taken as raw host-order code units, and an odd trailing byte is dropped: 5
    // bytes give 2 units. Empty data gives an empty string without calling memcpy.
    if (auto data = item.dataForType(kUTTypeUTF16PlainText)) {
        std::u16string text(data->size() / 2, u'\0');
        if (!text.empty())
            std::memcpy(text.data(), data->data(), text.size() * 2);
        return text;
    }
    // UTF-8 is tried before the generic plain-text type, and the bytes of either are converted as
    // UTF-8.
    for (char const* type : {kUTTypeUTF8PlainText, kUTTypePlainText})
        if (auto data = item.dataForType(type))
            return utf16FromUtf8(*data);
    return std::nullopt;
}

std::optional<foundation::NSURL> urlOf(NSPasteboardItem const& item)
{
    auto data = item.dataForType(kUTTypeFileURL);
    if (!data)
        return std::nullopt;
    // The file-URL bytes are read as text, and the result of URLWithString decides whether this
    // item gives a URL.
    return foundation::NSURL::URLWithString(std::string(data->begin(), data->end()));
}

} // namespace

bool UTTypeConformsTo(std::string const& type, std::string const& conformsTo)
{
    return type == conformsTo || isMoreSpecific(type, conformsTo);
}

bool NSPasteboardItem::setDataForType(PasteboardData data, std::string const& type)
{
    // A type appears only once per item. Setting it again replaces the data in place, so types()
    // keeps the order in which each type was first set.
    for (auto& entry : m_entries) {
        if (entry.first == type) {
            entry.second = std::move(data);
            return true;
        }
    }
    m_entries.emplace_back(type, std::move(data));
    return true;
}

std::optional<PasteboardData> NSPasteboardItem::dataForType(std::string const& type) const
{
    for (auto const& entry : m_entries)
        if (entry.first == type)
            return entry.second;
    return std::nullopt;
}

std::vector<std::string> NSPasteboardItem::types() const
{
    std::vector<std::string> out;
    for (auto const& entry : m_entries)
        out.push_back(entry.first);
    return out;
}

NSPasteboard& NSPasteboard::generalPasteboard()
{
    // Allocated with new and never deleted, so no destructor runs for it at exit.
    static NSPasteboard* s_general = new NSPasteboard(true);
    return *s_general;
}

NSPasteboard& NSPasteboard::dragPasteboard()
{
    static NSPasteboard* s_drag = new NSPasteboard(false);
    return *s_drag;
}

long NSPasteboard::clearContents()
{
    m_items.clear();
    // Only the general pasteboard talks to the clipboard, and an empty list makes it this
    // program's and empty. The count is pre-incremented, so the first clear returns 1.
    if (m_general)
        clipboardSystem().publish({});
    return ++m_changeCount;
}

bool NSPasteboard::writeObjects(std::vector<std::shared_ptr<NSPasteboardWriting>> const& objects)
{
    // Checked before anything is inserted, so a null anywhere leaves the pasteboard unchanged.
    if (std::any_of(objects.begin(), objects.end(), [](auto const& object) { return !object; }))
        return false;
    m_items.insert(m_items.end(), objects.begin(), objects.end());
    if (m_general) {
        // Other programs may ask at any time, also while this thread is busy: they get a copy.
        PasteboardItems snapshot;
        // The snapshot covers all items, not only the new ones, because each publish replaces
        // everything the back end offers.
        for (auto const& item : m_items) {
            auto copy = std::make_shared<NSPasteboardItem>();
            // Types for which the writer gives no data are left out of the copy.
            for (auto const& type : item->writableTypesForPasteboard())
                if (auto data = item->pasteboardPropertyListForType(type))
                    copy->setDataForType(std::move(*data), type);
            snapshot.push_back(std::move(copy));
        }
        clipboardSystem().publish(std::move(snapshot));
    }
    return true;
}

std::vector<std::shared_ptr<NSPasteboardItem const>> NSPasteboard::currentItems()
{
    if (m_general) {
        // While another program owns the clipboard, its items replace the own ones. No value means
        // this process owns it, so the own items are read.
        if (auto foreign = clipboardSystem().foreignItems())
            return *foreign;
    }
    std::vector<std::shared_ptr<NSPasteboardItem const>> out;
    for (auto const& writer : m_items) {
        auto item = std::make_shared<NSPasteboardItem>();
        for (auto const& type : writer->writableTypesForPasteboard())
            if (auto data = writer->pasteboardPropertyListForType(type))
                item->setDataForType(std::move(*data), type);
        out.push_back(std::move(item));
    }
    return out;
}

std::vector<std::shared_ptr<NSPasteboardItem const>> NSPasteboard::pasteboardItems() { return currentItems(); }

bool NSPasteboard::canReadItemWithDataConformingToTypes(std::vector<std::string> const& types)
{
    // One match in any item is enough. No items, or an empty list of types, gives false.
    for (auto const& item : currentItems())
        for (auto const& offered : item->types())
            for (auto const& wanted : types)
                if (UTTypeConformsTo(offered, wanted))
                    return true;
    return false;
}

std::optional<std::vector<PasteboardObject>> NSPasteboard::readObjectsForClasses(std::vector<PasteboardClass> const& classes)
{
    std::vector<PasteboardObject> out;
    for (auto const& item : currentItems()) {
        // Classes are tried in the caller's order, and the first that succeeds ends the search for
        // that item. With [NSURL, NSString], an item holding only UTF-8 text gives a string, while
        // an item with a file URL gives a URL.
        for (PasteboardClass cls : classes) {
            if (cls == PasteboardClass::NSString) {
                if (auto text = stringOf(*item)) {
                    out.emplace_back(std::move(*text));
                    break;
                }
            } else if (cls == PasteboardClass::NSURL) {
                if (auto url = urlOf(*item)) {
                    out.emplace_back(std::move(*url));
                    break;
                }
            } else {
                // The NSPasteboardItem class always succeeds, so any classes listed after it are
                // never tried.
                out.emplace_back(item);
                break;
            }
        }
    }
    // When no item gave an object, including when there are no items, the result is no value
    // rather than an empty list.
    if (out.empty())
        return std::nullopt;
    return out;
}

} // namespace platform::appkit
