/*
 * Describes clipboard formats and turns them into pasteboard bytes and back. A
 * ClipBoardFormatHandle owns the CFString pasteboard type built from a format's name, and every
 * format keeps a pointer to one handle, most of them function-local statics. Writing goes through
 * writeToContext, which appends one data block per pasteboard item to the context's vector.
 * Reading goes item by item through addItemFromDataBytes. Raw-data formats fill or parse one block
 * through readRawData, writeRawData and getRawDataSize. The file list turns each path into a
 * file-URL string and back.
 */
#include "ui/dnd/ClipBoardFormat.h"

#include "gp/string/CFString.h"
#include "gp/string/DecodeURI.h"
#include "gp/string/StringUtil.h"
#include "gp/string/UUID.h"

#include <cstring>

namespace ZV::UIA {

namespace pf = platform::foundation;
namespace pa = platform::appkit;

char const* const ClipBoardFormatHandle::s_StdTextFormat = "zavel.unicodetext";
char const* const ClipBoardFormatHandle::s_StdFileListFormat = "zavel.filelist";
char const* const ClipBoardFormatHandle::s_StdFormatPrefix = "zavel.";

namespace {

// Only the two standard names are mapped to system types; any other name, including other "zavel."
// names, becomes the type text unchanged. The returned CFString is created here, so the handle
// that stores it releases it.
pf::CFStringRef makeType(char const* name)
{
    char const* type = name;
    if (std::strcmp(name, ClipBoardFormatHandle::s_StdTextFormat) == 0)
        type = pa::kUTTypeUTF16PlainText;
    else if (std::strcmp(name, ClipBoardFormatHandle::s_StdFileListFormat) == 0)
        type = pa::kUTTypeFileURL;
    return pf::CFStringCreateWithCString(pf::kCFAllocatorDefault, type, pf::kCFStringEncodingUTF8);
}

ClipBoardFormatHandle const& textHandle()
{
    // Function-local static: it is built on first use and lives until exit, so formats may keep
    // its address in m_handle.
    static ClipBoardFormatHandle const s_handle(ClipBoardFormatHandle::s_StdTextFormat);
    return s_handle;
}

ClipBoardFormatHandle const& fileListHandle()
{
    static ClipBoardFormatHandle const s_handle(ClipBoardFormatHandle::s_StdFileListFormat);
    return s_handle;
}

// Well-formed by lead and continuation bytes alone (no check of overlong forms or ranges).
bool isWellFormedUtf8(std::string const& text)
{
    // Walks one sequence per step: for example "\xC3\xBC" gives lead 0xC3, so extra is 1, and the
    // byte 0xBC passes the continuation test, so i goes to 2 and the loop ends true.
    std::size_t i = 0;
    while (i < text.size()) {
        auto const lead = static_cast<unsigned char>(text[i]);
        int const extra = lead < 0x80 ? 0 : (lead & 0xE0) == 0xC0 ? 1 : (lead & 0xF0) == 0xE0 ? 2 : (lead & 0xF8) == 0xF0 ? 3 : -1;
        // A lead byte that fits none of the patterns (0x80 to 0xBF or 0xF8 and up, such as a
        // decoded %FF) gives -1. A sequence cut off by the end of the text also fails.
        if (extra < 0 || i + extra >= text.size())
            return false;
        for (int k = 1; k <= extra; ++k)
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80)
                return false;
        i += extra + 1;
    }
    return true;
}

} // namespace

// The handle owns the created string from here; copying is deleted so that it is released once.
ClipBoardFormatHandle::ClipBoardFormatHandle(char const* name)
    : m_type(makeType(name))
{
}

ClipBoardFormatHandle::~ClipBoardFormatHandle() { pf::CFRelease(m_type); }

std::string ClipBoardFormatHandle::typeName() const { return GP::StringCF(m_type); }

// Compares the type text, so a handle made from s_StdTextFormat yields 1, not 3, because its type
// is already the system UTF-16 type. Any type text starting with "zavel.", including the internal
// format of another process, yields 3.
int flavorFromFormatType(std::string const& type)
{
    if (type == pa::kUTTypeUTF16PlainText)
        return 1;
    if (type == pa::kUTTypeFileURL)
        return 2;
    if (type.rfind(ClipBoardFormatHandle::s_StdFormatPrefix, 0) == 0)
        return 3;
    return 0;
}

int flavorFromFormatHandle(ClipBoardFormatHandle const& handle) { return flavorFromFormatType(handle.typeName()); }

// Without a data vector nothing is written and false is returned. Otherwise the block is sized
// first, so writeRawData must write exactly getRawDataSize() bytes.
bool RawDataClipBoardFormat::writeToContext(IOContext const& context) const
{
    if (!context.data)
        return false;
    pa::PasteboardData block(getRawDataSize());
    writeRawData(block.data());
    context.data->push_back(std::move(block));
    return true;
}

TextClipBoardFormat::TextClipBoardFormat()
    : RawDataClipBoardFormat(textHandle())
{
}

bool TextClipBoardFormat::readRawData(void const* bytes, std::size_t length)
{
    // An odd final byte is dropped. For example, 5 bytes give 2 units.
    std::u16string units(length / 2, u'\0');
    if (!units.empty())
        std::memcpy(units.data(), bytes, units.size() * 2);
    // When there is no U+0000, find gives npos, and min keeps the full size.
    units.resize(std::min(units.size(), units.find(u'\0')));
    std::u16string text;
    text.reserve(units.size());
    for (std::size_t i = 0; i < units.size(); ++i) {
        text += units[i];
        // Each CR is kept, and an LF that directly follows it is skipped. For example, "a\r\nb"
        // becomes "a\rb", while a lone LF is kept.
        if (units[i] == u'\r' && i + 1 < units.size() && units[i + 1] == u'\n')
            ++i;
    }
    if (!text.empty() && text.front() == u'\uFEFF')
        text.erase(0, 1);
    m_text = std::move(text);
    return true;
}

void TextClipBoardFormat::writeRawData(void* destination) const
{
    std::memset(destination, 0, getRawDataSize());
    if (!m_text.empty())
        std::memcpy(destination, m_text.data(), m_text.size() * 2);
}

std::string TextClipBoardFormat::getValue() const { return GP::StringUtil::fromUTF_filter(m_text); }

void TextClipBoardFormat::setValue(std::string const& utf8)
{
    m_text = GP::details::utf_to_utf<char16_t, char, true>::apply(utf8);
}

InternalClipBoardFormat::InternalClipBoardFormat()
    : RawDataClipBoardFormat(FormatHandle())
{
}

InternalClipBoardFormat::InternalClipBoardFormat(DragDropData const* data, WindowBase const* window)
    : RawDataClipBoardFormat(FormatHandle())
    , m_words{reinterpret_cast<std::uintptr_t>(data), reinterpret_cast<std::uintptr_t>(window)}
{
}

ClipBoardFormatHandle const& InternalClipBoardFormat::FormatHandle()
{
    // The type is built once per process with a fresh random UUID, so another running instance
    // uses a different type. The temporary string lives until the end of the full expression,
    // which covers the constructor that copies it into a CFString.
    static ClipBoardFormatHandle const s_handle([] {
        GP::UUID uuid;
        uuid.generateRandom();
        return std::string(ClipBoardFormatHandle::s_StdFormatPrefix) + "application.internalclipboardformat." + uuid.toString();
    }().c_str());
    return s_handle;
}

bool InternalClipBoardFormat::readRawData(void const* bytes, std::size_t length)
{
    // Anything but exactly two words' worth of bytes is rejected, and the stored words are then
    // left as they were.
    if (length != sizeof m_words)
        return false;
    std::memcpy(m_words, bytes, sizeof m_words);
    return true;
}

void InternalClipBoardFormat::writeRawData(void* destination) const { std::memcpy(destination, m_words, sizeof m_words); }

FileListClipBoardFormat::FileListClipBoardFormat()
    : ClipBoardFormat(fileListHandle())
{
}

bool FileListClipBoardFormat::writeToContext(IOContext const& context) const
{
    if (!context.data)
        return false;
    for (auto const& file : m_files) {
        std::string const url = pf::NSURL::fileURLWithPath(file.string()).absoluteString();
        context.data->emplace_back(url.begin(), url.end());
    }
    return true;
}

bool FileListClipBoardFormat::addItemFromDataBytes(void const* bytes, std::size_t length)
{
    std::string const text(static_cast<char const*>(bytes), length);
    // The check runs on the decoded text, but the URL is built from the raw text. A rejected item
    // returns true, so the items after it are still read.
    if (!isWellFormedUtf8(GP::util::decodeURI(text)))
        return true;
    auto const url = pf::NSURL::URLWithString(text);
    if (!url)
        return true;
    // An item is added only when the URL has a file-system path.
    if (auto path = url->fileSystemRepresentation())
        m_files.emplace_back(*path);
    return true;
}

} // namespace ZV::UIA
