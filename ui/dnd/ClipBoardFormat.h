#pragma once
// Clipboard formats: values that know their pasteboard type and turn themselves into bytes and
// back. The three the program uses: UTF-16 text, a list of files, and the private format that
// refers to the data of an in-process drag. Main thread only.

#include "platform/appkit/pasteboard/Pasteboard.h"
#include "platform/foundation/strings/CFString.h"

#include <boost/filesystem/path.hpp>

#include <cstddef>
#include <string>
#include <vector>

namespace ZV::UIA {

class DragDropData;
class WindowBase;

// Owns the pasteboard type of a format, made from the format's name: the standard text and
// file-list names stand for the system's UTF-16 plain-text and file-URL types, any other name is
// the type itself.
class ClipBoardFormatHandle {
public:
    static char const* const s_StdTextFormat;     // "zavel.unicodetext"
    static char const* const s_StdFileListFormat; // "zavel.filelist"
    static char const* const s_StdFormatPrefix;   // "zavel."

    explicit ClipBoardFormatHandle(char const* name);
    ~ClipBoardFormatHandle();
    ClipBoardFormatHandle(ClipBoardFormatHandle const&) = delete;
    ClipBoardFormatHandle& operator=(ClipBoardFormatHandle const&) = delete;

    platform::foundation::CFStringRef type() const { return m_type; }
    std::string typeName() const;

private:
    platform::foundation::CFStringRef m_type;
};

// Flavours: 1 UTF-16 plain text, 2 file URL, 3 a type of the program's own ("zavel." prefix),
// 0 anything else.
int flavorFromFormatType(std::string const& type);
int flavorFromFormatHandle(ClipBoardFormatHandle const& handle);

class ClipBoardFormat {
public:
    // Writing: the data blocks a format appends, one per pasteboard item.
    struct IOContext {
        std::vector<platform::appkit::PasteboardData>* data = nullptr;
    };

    explicit ClipBoardFormat(ClipBoardFormatHandle const& handle) : m_handle(&handle) {}
    virtual ~ClipBoardFormat() = default;

    virtual bool readFromContext(IOContext const& context) = 0;
    virtual bool writeToContext(IOContext const& context) const = 0;
    virtual bool canAddItemsFromDataBytes() const = 0;
    virtual bool addItemFromDataBytes(void const* bytes, std::size_t length) = 0;
    virtual bool supportsMultipleItems() const { return false; }
    virtual void reserveItems(std::size_t) {}

    ClipBoardFormatHandle const& getHandle() const { return *m_handle; }

private:
    ClipBoardFormatHandle const* m_handle;
};

// A format whose value is one block of bytes.
class RawDataClipBoardFormat : public ClipBoardFormat {
public:
    using ClipBoardFormat::ClipBoardFormat;

    bool readFromContext(IOContext const&) override { return true; }
    // One block of getRawDataSize() bytes filled by writeRawData; false without a data vector.
    bool writeToContext(IOContext const& context) const override;
    bool canAddItemsFromDataBytes() const override { return true; }
    bool addItemFromDataBytes(void const* bytes, std::size_t length) override { return readRawData(bytes, length); }

    virtual bool readRawData(void const* bytes, std::size_t length) = 0;
    // Writes exactly getRawDataSize() bytes.
    virtual void writeRawData(void* destination) const = 0;
    virtual std::size_t getRawDataSize() const = 0;
};

// UTF-16 text in host byte order, no terminator.
class TextClipBoardFormat : public RawDataClipBoardFormat {
public:
    TextClipBoardFormat();

    // Takes the units up to the first U+0000 (at most length / 2), turns each CR LF into CR and
    // removes one leading byte-order mark. Always true.
    bool readRawData(void const* bytes, std::size_t length) override;
    void writeRawData(void* destination) const override;
    std::size_t getRawDataSize() const override { return m_text.size() * 2; }

    // UTF-8, invalid sequences dropped.
    std::string getValue() const;
    void setValue(std::string const& utf8);

private:
    std::u16string m_text;
};

// Two words, the drag data and the window the drag started in. They are only addresses: the
// drag-and-drop manager tells whether they still stand for the drag now running.
class InternalClipBoardFormat : public RawDataClipBoardFormat {
public:
    InternalClipBoardFormat();
    InternalClipBoardFormat(DragDropData const* data, WindowBase const* window);

    // "zavel." "application.internalclipboardformat." and a random UUID, fixed at first use.
    static ClipBoardFormatHandle const& FormatHandle();

    // Only exactly 16 bytes are accepted.
    bool readRawData(void const* bytes, std::size_t length) override;
    void writeRawData(void* destination) const override;
    std::size_t getRawDataSize() const override { return sizeof m_words; }

    DragDropData const* getData() const { return reinterpret_cast<DragDropData const*>(m_words[0]); }
    WindowBase const* getWindow() const { return reinterpret_cast<WindowBase const*>(m_words[1]); }

private:
    std::uintptr_t m_words[2] = {0, 0};
};

// One pasteboard item per file, each the file's URL text in UTF-8.
class FileListClipBoardFormat : public ClipBoardFormat {
public:
    FileListClipBoardFormat();

    // Reading goes item by item through addItemFromDataBytes: false.
    bool readFromContext(IOContext const&) override { return false; }
    bool writeToContext(IOContext const& context) const override;
    bool canAddItemsFromDataBytes() const override { return true; }
    // One URL text; a URL whose decoded text is not UTF-8, or which is no URL, is skipped.
    // Always true.
    bool addItemFromDataBytes(void const* bytes, std::size_t length) override;
    bool supportsMultipleItems() const override { return true; }
    void reserveItems(std::size_t count) override { m_files.reserve(m_files.size() + count); }

    std::vector<boost::filesystem::path>& files() { return m_files; }
    std::vector<boost::filesystem::path> const& files() const { return m_files; }

private:
    std::vector<boost::filesystem::path> m_files;
};

} // namespace ZV::UIA
