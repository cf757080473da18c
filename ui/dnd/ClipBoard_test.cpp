/*
 * Tests the clipboard formats against the general pasteboard: pasting from items this process puts
 * there and from another program, copying text and files, the raw byte forms and dragging items.
 * The other program is xclip on an X display. Its cases are skipped unless DISPLAY is set and
 * xclip is found. The pasteboard tests run as one test on a private X server, in a fixed order.
 * Each step rewrites the clipboard before it checks.
 */
#include <gtest/gtest.h>

#include "ui/dnd/ExchangeData.h"

#include "gp/string/UUID.h"
#include "platform/appkit/pasteboard/ClipboardSystem.h"
#include "platform/appkit/windowsystem/WindowSystem.h"
#include "platform/appkit/x11/test/PrivateXServer.h"
#include "platform/darwin/test/WaitUntil.h"

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>

namespace ZV::UIA {
namespace {

namespace pa = platform::appkit;

// Builds a pasteboard item that offers exactly one type.
std::shared_ptr<pa::NSPasteboardItem> item(std::string const& type, pa::PasteboardData data)
{
    auto out = std::make_shared<pa::NSPasteboardItem>();
    out->setDataForType(std::move(data), type);
    return out;
}

pa::PasteboardData utf16(std::u16string const& text)
{
    auto const* p = reinterpret_cast<std::uint8_t const*>(text.data());
    return pa::PasteboardData(p, p + text.size() * 2);
}

pa::PasteboardData bytes(std::string const& text) { return pa::PasteboardData(text.begin(), text.end()); }

void putOnClipboard(std::vector<std::shared_ptr<pa::NSPasteboardItem>> const& items)
{
    // The pasteboard is cleared before writing, so only the given items, in their order, are
    // offered.
    auto& pb = pa::NSPasteboard::generalPasteboard();
    pb.clearContents();
    pb.writeObjects({items.begin(), items.end()});
}

bool haveDisplay()
{
    char const* display = std::getenv("DISPLAY");
    // Both a non-empty DISPLAY and an xclip found on the path are needed.
    return display && *display && std::system("command -v xclip >/dev/null 2>&1") == 0;
}

// Another program takes the clipboard: xclip serves it from the background until it loses it.
void xclipIn(std::string const& target, std::string const& data)
{
    // The target is placed in single quotes; the targets used here contain no quote.
    std::string const cmd = "xclip -selection clipboard -i -t '" + target + "' >/dev/null 2>&1";
    FILE* pipe = popen(cmd.c_str(), "w");
    // ASSERT_TRUE in a void helper only returns from the helper, and the calling case goes on.
    ASSERT_TRUE(pipe);
    std::fwrite(data.data(), 1, data.size(), pipe);
    pclose(pipe);
}

std::string xclipOut(std::string const& target)
{
    // Bounded: it waits for the owner's answer.
    std::string const cmd = "timeout 20 xclip -selection clipboard -o -t '" + target + "' 2>/dev/null";
    FILE* pipe = popen(cmd.c_str(), "r");
    std::string out;
    char buffer[256];
    size_t n;
    // Reads until end of output; a failed popen gives an empty string.
    while (pipe && (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        out.append(buffer, n);
    if (pipe)
        pclose(pipe);
    return out;
}

std::optional<std::string> pastedText()
{
    TextClipBoardFormat text;
    if (!ClipBoard::getFormat(text))
        return std::nullopt;
    return text.getValue();
}

struct PasteCase {
    char const* name;
    bool foreign; // needs another program (xclip on a display)
    std::function<void()> put;
    std::optional<std::string> text;                 // what pasting text gives
    std::vector<std::string> files;                  // what pasting a file list gives
    bool internal = false;                           // whether the private format is recognised
};

void pasteTable()
{
    // Built the way FormatHandle builds its type, but with a new UUID. It has the same prefix and
    // length, yet it is not this process's type.
    std::string const otherUUIDType = [] {
        GP::UUID uuid;
        uuid.generateRandom();
        return "zavel.application.internalclipboardformat." + uuid.toString();
    }();
    std::string const ownType = InternalClipBoardFormat::FormatHandle().typeName();
    // Each case puts data on the clipboard, then checks pasting as text, as a file list and as the
    // internal format. For example, "two files in order" expects /tmp/bad%FF.txt skipped, since
    // %FF decodes to a byte that is not UTF-8, and the other two files kept in order.
    std::vector<PasteCase> cases = {
        {"utf16 text", false, [] { putOnClipboard({item(pa::kUTTypeUTF16PlainText, utf16(u"Hi"))}); }, "Hi", {}},
        {"utf8 text of another application", false,
            [] { putOnClipboard({item(pa::kUTTypeUTF8PlainText, bytes("gr\xC3\xBC\xC3\x9F"))}); }, "gr\xC3\xBC\xC3\x9F", {}},
        {"generic plain text", false, [] { putOnClipboard({item(pa::kUTTypePlainText, bytes("plain"))}); }, "plain", {}},
        {"CR LF becomes CR", false, [] { putOnClipboard({item(pa::kUTTypeUTF16PlainText, utf16(u"a\r\nb"))}); }, "a\rb", {}},
        {"one byte-order mark removed", false,
            [] { putOnClipboard({item(pa::kUTTypeUTF16PlainText, utf16(u"\uFEFF\uFEFFx"))}); }, "\xEF\xBB\xBFx", {}},
        {"text after U+0000 dropped", false,
            [] { putOnClipboard({item(pa::kUTTypeUTF16PlainText, utf16(std::u16string(u"ab\0cd", 5)))}); }, "ab", {}},
        {"empty text is no text", false, [] { putOnClipboard({item(pa::kUTTypeUTF16PlainText, {})}); }, std::nullopt, {}},
        {"two files in order, undecodable one skipped", false,
            [] {
                putOnClipboard({item(pa::kUTTypeFileURL, bytes("file:///tmp/a%20b.txt")),
                    item(pa::kUTTypeFileURL, bytes("file:///tmp/bad%FF.txt")), item(pa::kUTTypeFileURL, bytes("file:///tmp/c.txt"))});
            },
            std::nullopt, {"/tmp/a b.txt", "/tmp/c.txt"}},
        {"malformed URL skipped", false,
            [] { putOnClipboard({item(pa::kUTTypeFileURL, bytes("file:///tmp/x y")), item(pa::kUTTypeFileURL, bytes("file:///tmp/z"))}); },
            std::nullopt, {"/tmp/z"}},
        {"own private type", false,
            [&] { putOnClipboard({item(ownType, pa::PasteboardData(16, 0))}); }, std::nullopt, {}, true},
        {"private type of another instance", false,
            [&] { putOnClipboard({item(otherUUIDType, pa::PasteboardData(16, 0))}); }, std::nullopt, {}, false},
        {"text from another program", true, [] { xclipIn("UTF8_STRING", "from xclip \xE2\x82\xAC"); }, "from xclip \xE2\x82\xAC", {}},
        {"files from another program", true, [] { xclipIn("text/uri-list", "file:///tmp/one\r\n# note\r\nfile:///tmp/t%C3%A9\r\n"); },
            std::nullopt, {"/tmp/one", "/tmp/t\xC3\xA9"}},
        {"private type of another program", true, [&] { xclipIn(otherUUIDType, std::string(16, '\0')); }, std::nullopt, {}, false},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        // Cases that need another program are skipped without a display and xclip, and the rest
        // still run.
        if (c.foreign && !haveDisplay())
            continue;
        c.put();
        if (c.foreign) {
            // xclip takes the selection after it returned; the first reads may still see the
            // old owner. Wait until the other program's data is what the clipboard shows.
            EXPECT_TRUE(platform::darwin::test::waitUntil([&]() -> bool {
                // The wait condition depends on the case: the expected text, a readable file list,
                // or no text while the foreign private type is offered.
                if (c.text)
                    return pastedText() == c.text;
                FileListClipBoardFormat files;
                if (!c.files.empty())
                    return ClipBoard::getFormat(files);
                return !pastedText() && pa::NSPasteboard::generalPasteboard().canReadItemWithDataConformingToTypes({otherUUIDType});
            })) << "the other program's data did not reach the clipboard";
        }
        EXPECT_EQ(pastedText(), c.text);
        FileListClipBoardFormat files;
        // getFormat on a file list is expected true exactly when the case expects files, so a list
        // read with every item skipped would count as not found.
        EXPECT_EQ(ClipBoard::getFormat(files), !c.files.empty());
        std::vector<std::string> paths;
        for (auto const& f : files.files())
            paths.push_back(f.string());
        EXPECT_EQ(paths, c.files);
        // The internal format is checked through ExchangeData on the general pasteboard. A foreign
        // "zavel." type with the same prefix must not count as internal.
        ExchangeData const general(ExchangeData::IOContext{&pa::NSPasteboard::generalPasteboard()});
        EXPECT_EQ(general.containsFormat(InternalClipBoardFormat::FormatHandle()), c.internal);
        InternalClipBoardFormat internal;
        EXPECT_EQ(general.getFormat(internal), c.internal);
    }
}

void copyOneLetterPutsOneUtf16ItemThatOtherProgramsRead()
{
    TextClipBoardFormat text;
    text.setValue("A");
    ClipBoard::setFormat(text);
    // Copying the text must give exactly one item that offers only the UTF-16 type.
    auto items = pa::NSPasteboard::generalPasteboard().pasteboardItems();
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0]->types(), std::vector<std::string>{pa::kUTTypeUTF16PlainText});
    EXPECT_EQ(items[0]->dataForType(pa::kUTTypeUTF16PlainText), utf16(u"A"));
    EXPECT_EQ(pastedText(), "A");
    if (haveDisplay()) {
        // Another program asking for UTF8_STRING gets the same letter, and TARGETS lists that
        // target.
        EXPECT_EQ(xclipOut("UTF8_STRING"), "A");
        EXPECT_NE(xclipOut("TARGETS").find("UTF8_STRING"), std::string::npos);
    }
}

void copiedFilesAreFileUrlsOtherProgramsRead()
{
    FileListClipBoardFormat files;
    // Paths with a space and a non-ASCII letter check percent-encoding both ways.
    files.files() = {"/tmp/a b", "/tmp/\xC3\xA9"};
    ClipBoard::setFormat(files);
    FileListClipBoardFormat back;
    ASSERT_TRUE(ClipBoard::getFormat(back));
    // The round trip through file URLs must give back the same paths in the same order.
    EXPECT_EQ(back.files(), files.files());
    auto items = pa::NSPasteboard::generalPasteboard().pasteboardItems();
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0]->dataForType(pa::kUTTypeFileURL), bytes("file:///tmp/a%20b"));
    if (haveDisplay()) {
        // Other programs see a URI list, each URL followed by CR LF, with é percent-encoded as
        // %C3%A9.
        EXPECT_EQ(xclipOut("text/uri-list"), "file:///tmp/a%20b\r\nfile:///tmp/%C3%A9\r\n");
    }
}

// One test, on a private X server: the general pasteboard is the display's clipboard, which
// every program on a shared display (tests running in parallel, the user's own) may take.
TEST(ClipBoard, CopyAndPasteThroughTheGeneralPasteboard)
{
    // The server is declared first, so it is destroyed after privateDisplay and after the test's
    // connections close. When it gives no display, the test runs on whatever DISPLAY was set
    // before.
    platform::appkit::x11::test::PrivateXServer server;
    std::optional<platform::appkit::x11::test::ScopedDisplay> privateDisplay;
    if (!server.display().empty())
        privateDisplay.emplace(server.display());
    // The display's clipboard is the X11 window system's, opened anew on this display whichever
    // one earlier tests of this process chose.
    if (haveDisplay()) {
        // Going to headless and back to x11 reopens the X11 window system on the current display,
        // whatever an earlier test in this process selected.
        ASSERT_TRUE(platform::appkit::selectWindowSystem("headless"));
        ASSERT_TRUE(platform::appkit::selectWindowSystem("x11"));
    }
    {
        SCOPED_TRACE("paste table");
        pasteTable();
    }
    {
        SCOPED_TRACE("copy one letter");
        copyOneLetterPutsOneUtf16ItemThatOtherProgramsRead();
    }
    {
        SCOPED_TRACE("copy files");
        copiedFilesAreFileUrlsOtherProgramsRead();
    }
    // The connections to the private server close before the server goes: the window system's,
    // and the clipboard's, which follows the window system when it is next asked for.
    ASSERT_TRUE(platform::appkit::selectWindowSystem("headless"));
    platform::appkit::clipboardSystem();
}

TEST(ClipBoard, RawForms)
{
    TextClipBoardFormat text;
    text.setValue("\xC3\xA9t\xC3\xA9");
    // "été" is three UTF-16 units, so it takes 6 bytes.
    EXPECT_EQ(text.getRawDataSize(), 6u);
    std::vector<platform::appkit::PasteboardData> blocks;
    ASSERT_TRUE(text.writeToContext({&blocks}));
    ASSERT_EQ(blocks.size(), 1u);
    EXPECT_EQ(blocks[0], utf16(u"\u00E9t\u00E9"));
    // Without a data vector, writing fails and appends nothing.
    EXPECT_FALSE(text.writeToContext({nullptr}));

    int data = 0;
    InternalClipBoardFormat internal(reinterpret_cast<DragDropData const*>(&data), nullptr);
    pa::PasteboardData raw(16);
    internal.writeRawData(raw.data());
    InternalClipBoardFormat back;
    // Lengths other than two words' worth are rejected before the full 16-byte read succeeds.
    EXPECT_FALSE(back.readRawData(raw.data(), 15));
    EXPECT_FALSE(back.readRawData(raw.data(), 8));
    ASSERT_TRUE(back.readRawData(raw.data(), 16));
    EXPECT_EQ(static_cast<void const*>(back.getData()), static_cast<void const*>(&data));
    EXPECT_EQ(back.getWindow(), nullptr);

    EXPECT_EQ(ClipBoardFormatHandle(ClipBoardFormatHandle::s_StdTextFormat).typeName(), pa::kUTTypeUTF16PlainText);
    EXPECT_EQ(ClipBoardFormatHandle(ClipBoardFormatHandle::s_StdFileListFormat).typeName(), pa::kUTTypeFileURL);
    // A name that is not standard is kept as the type text unchanged.
    EXPECT_EQ(ClipBoardFormatHandle("com.example.x").typeName(), "com.example.x");
    EXPECT_EQ(flavorFromFormatType(pa::kUTTypeUTF16PlainText), 1);
    // UTF-8 plain text has no flavor of its own, though pasting it as text works, as the paste
    // table shows.
    EXPECT_EQ(flavorFromFormatType(pa::kUTTypeUTF8PlainText), 0);
    EXPECT_EQ(flavorFromFormatType(pa::kUTTypeFileURL), 2);
    EXPECT_EQ(flavorFromFormatHandle(InternalClipBoardFormat::FormatHandle()), 3);
    EXPECT_EQ(flavorFromFormatType("com.example.x"), 0);
    EXPECT_EQ(InternalClipBoardFormat::FormatHandle().typeName().rfind("zavel.application.internalclipboardformat.", 0), 0u);
    // 42 is the length of "zavel.application.internalclipboardformat."; the remaining 36 are the
    // UUID's text.
    EXPECT_EQ(InternalClipBoardFormat::FormatHandle().typeName().size(), 42u + 36u);
}

TEST(ClipBoard, DragOfOneTextMakesOneItemOfferingOnlyUtf16)
{
    TextClipBoardFormat text;
    text.setValue("drag me");
    ExchangeData const drag(text, false);
    ASSERT_TRUE(drag.draggingItems());
    ASSERT_EQ(drag.draggingItems()->size(), 1u);
    auto const& dragItem = drag.draggingItems()->front();
    EXPECT_EQ(dragItem.item()->writableTypesForPasteboard(), std::vector<std::string>{pa::kUTTypeUTF16PlainText});
    EXPECT_EQ(dragItem.draggingFrame().size.width, 16);
    EXPECT_EQ(dragItem.draggingFrame().size.height, 8);
    // A drag's exchange data has dragging items but no pasteboard.
    EXPECT_EQ(drag.pasteboard(), nullptr);

    FileListClipBoardFormat files;
    files.files() = {"/a", "/b", "/c"};
    ExchangeData const three(files, false);
    ASSERT_TRUE(three.draggingItems());
    // A file list gives one dragging item per file.
    EXPECT_EQ(three.draggingItems()->size(), 3u);

    FileListClipBoardFormat none;
    ExchangeData const empty(none, false);
    // An empty file list gives no dragging items at all, rather than an empty list.
    EXPECT_EQ(empty.draggingItems(), nullptr);
}

} // namespace
} // namespace ZV::UIA
