// Clipboard formats on the pasteboards: copy, drag items and reading back.
#include "ui/dnd/ExchangeData.h"

#include <algorithm>

namespace ZV::UIA {

namespace pa = platform::appkit;

namespace {

// The three plain-text types all map to the one text slot, so a lookup by UTF-8 or generic text
// finds the stored UTF-16 data.
bool isPlainTextType(std::string const& type)
{
    return type == pa::kUTTypeUTF16PlainText || type == pa::kUTTypeUTF8PlainText || type == pa::kUTTypePlainText;
}

} // namespace

// Advertises at most one type per slot, file URL first, and the private slot only when it has both
// data and a type name.
std::vector<std::string> PasteboardItemWriter::writableTypesForPasteboard() const
{
    std::vector<std::string> types;
    if (m_dataFileURL)
        types.push_back(pa::kUTTypeFileURL);
    // Text is advertised as UTF-16 whichever plain-text type it was assigned under.
    if (m_dataString)
        types.push_back(pa::kUTTypeUTF16PlainText);
    if (m_dataInternal && !m_typeInternal.empty())
        types.push_back(m_typeInternal);
    return types;
}

void PasteboardItemWriter::assignWritableData(pa::PasteboardData data, std::string const& type)
{
    if (type == pa::kUTTypeFileURL) {
        m_dataFileURL = std::move(data);
    } else if (isPlainTextType(type)) {
        m_dataString = std::move(data);
    } else {
        // Any other type fills the private slot, replacing the previous data and its type name.
        m_dataInternal = std::move(data);
        m_typeInternal = type;
    }
}

std::optional<pa::PasteboardData> PasteboardItemWriter::findWritableData(std::string const& type) const
{
    if (type == pa::kUTTypeFileURL)
        return m_dataFileURL;
    if (isPlainTextType(type))
        return m_dataString;
    // An empty private type never matches, so a writer without private data answers nullopt.
    if (!m_typeInternal.empty() && type == m_typeInternal)
        return m_dataInternal;
    return std::nullopt;
}

ExchangeData::ExchangeData(IOContext const& context)
    : m_pasteboard(context.pasteboard)
{
}

ExchangeData::ExchangeData(ClipBoardFormat const& format, bool toClipboard)
{
    if (toClipboard) {
        m_pasteboard = &pa::NSPasteboard::generalPasteboard();
        m_pasteboard->clearContents();
        // On failure the pointer is dropped so reads through this object see nothing; the general
        // pasteboard has already been cleared by then.
        if (!addItemsToPasteboard(format))
            m_pasteboard = nullptr;
    } else if (!addItemsToDragItems(format)) {
        m_items.reset();
    }
}

bool ExchangeData::addItemsToPasteboard(ClipBoardFormat const& format)
{
    std::vector<pa::PasteboardData> blocks;
    // Each block the format writes becomes one pasteboard item under the format's type name; a
    // format that writes nothing counts as a failure.
    if (!format.writeToContext({&blocks}))
        return false;
    std::string const type = format.getHandle().typeName();
    std::vector<std::shared_ptr<pa::NSPasteboardWriting>> items;
    for (auto& block : blocks) {
        auto item = std::make_shared<pa::NSPasteboardItem>();
        item->setDataForType(std::move(block), type);
        items.push_back(std::move(item));
    }
    return m_pasteboard->writeObjects(items);
}

bool ExchangeData::addItemsToDragItems(ClipBoardFormat const& format)
{
    // One list of blocks per flavour: text, file URL, private.
    struct List {
        std::string type;
        std::vector<pa::PasteboardData> blocks;
    };
    List lists[3];
    // Flavours 1 to 3 select lists[0] to lists[2]; flavour 0 leaves every list empty, so n is 0
    // and no items are made.
    int const flavor = flavorFromFormatHandle(format.getHandle());
    if (flavor != 0) {
        List& list = lists[flavor - 1];
        list.type = format.getHandle().typeName();
        format.writeToContext({&list.blocks});
    }
    // The item count is the longest list's length: three text blocks make three items, each with
    // one text slot.
    std::size_t const n = std::max({lists[0].blocks.size(), lists[1].blocks.size(), lists[2].blocks.size()});
    if (n == 0)
        return false;
    m_items = std::make_unique<std::vector<pa::NSDraggingItem>>();
    for (std::size_t i = 0; i < n; ++i) {
        auto writer = std::make_shared<PasteboardItemWriter>();
        for (List& list : lists)
            if (i < list.blocks.size())
                writer->assignWritableData(std::move(list.blocks[i]), list.type);
        pa::NSDraggingItem item(writer);
        // A placeholder frame; beginSession later sets each item's frame from the mouse location
        // and picture size.
        item.setDraggingFrame(platform::coregraphics::CGRectMake(0, 0, 16, 8));
        // Inserting at index i of a vector that already holds i items appends, so items keep the
        // block order.
        m_items->insert(m_items->begin() + static_cast<std::ptrdiff_t>(i), std::move(item));
    }
    return true;
}

bool ExchangeData::containsFormat(ClipBoardFormatHandle const& handle) const
{
    if (!m_pasteboard)
        return false;
    // The text flavour matches any of the three plain-text types; every other flavour needs its
    // exact type name.
    if (flavorFromFormatHandle(handle) == 1)
        return m_pasteboard->canReadItemWithDataConformingToTypes(
            {pa::kUTTypeUTF16PlainText, pa::kUTTypeUTF8PlainText, pa::kUTTypePlainText});
    return m_pasteboard->canReadItemWithDataConformingToTypes({handle.typeName()});
}

bool ExchangeData::getFormat(ClipBoardFormat& format) const
{
    ClipBoardFormatHandle const& handle = format.getHandle();
    int const flavor = flavorFromFormatHandle(handle);
    if (!m_pasteboard || flavor == 0 || !containsFormat(handle))
        return false;
    std::vector<pa::PasteboardClass> classes;
    // Text is read as strings and file URLs as NSURL, each falling back to raw items; the private
    // flavour reads raw items only.
    if (flavor == 1)
        classes = {pa::PasteboardClass::NSString, pa::PasteboardClass::NSPasteboardItem};
    else if (flavor == 2)
        classes = {pa::PasteboardClass::NSURL, pa::PasteboardClass::NSPasteboardItem};
    else
        classes = {pa::PasteboardClass::NSPasteboardItem};
    auto objects = m_pasteboard->readObjectsForClasses(classes);
    if (!objects)
        return false;
    format.reserveItems(objects->size());
    std::string const type = handle.typeName();
    bool result = false;
    for (auto const& object : *objects) {
        bool added = false;
        if (auto const* text = std::get_if<std::u16string>(&object)) {
            if (flavor == 1 && !text->empty()) {
                // UTF-16 code units are two bytes each, so 5 units pass 10 bytes; empty strings
                // are skipped.
                format.addItemFromDataBytes(text->data(), text->size() * 2);
                added = true;
            }
        } else if (auto const* url = std::get_if<platform::foundation::NSURL>(&object)) {
            if (flavor == 2) {
                std::string const& s = url->absoluteString();
                // A URL is passed on as the bytes of its absolute string.
                format.addItemFromDataBytes(s.data(), s.size());
                added = true;
            }
        } else if (auto const* item = std::get_if<std::shared_ptr<pa::NSPasteboardItem const>>(&object)) {
            if (auto data = (*item)->dataForType(type)) {
                format.addItemFromDataBytes(data->data(), data->size());
                added = true;
            }
        }
        if (added) {
            result = true;
            // A single-item format stops at the first object added; other formats collect one item
            // per object.
            if (!format.supportsMultipleItems())
                break;
        }
    }
    return result;
}

// The temporary does all its work in the constructor, clearing the general pasteboard and writing
// the format to it.
void ClipBoard::setFormat(ClipBoardFormat const& format) { ExchangeData exchange(format, true); }

bool ClipBoard::getFormat(ClipBoardFormat& format)
{
    ExchangeData const exchange(ExchangeData::IOContext{&pa::NSPasteboard::generalPasteboard()});
    return exchange.getFormat(format);
}

} // namespace ZV::UIA
