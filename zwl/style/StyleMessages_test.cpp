// Where style-sheet messages go and how they show what a sheet wrote: every message names its
// file, the first sheet of a load included, and names from the sheet are quoted short and
// escaped, so a message stays one whole line with its reason.

#include "zwl/Core/Lib.h"
#include "zwl/resource/ManagerContainer.h"
#include "zwl/resource/testsupport/TestSkin.h"
#include "zwl/style/MessageText.h"
#include "zwl/style/StyleParser2.h"
#include "zwl/style/StyleSheet.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ZV::ZWL {
namespace {

using namespace std::string_literals;
using ::testing::AllOf;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

class StyleMessages : public ::testing::Test {
protected:

    // The sheet's text in the skin, loaded as the program loads its sheet.
    std::vector<std::string> loadMessages(std::string const& text)
    {
        m_root.write("skin/stylesheets/main.css", text);
        StyleSheet sheet(*ManagerContainer::get());
        sheet.load("main.css");
        return m_sinks.messages();
    }

    TestSkin::TempFolder m_root;
    TestSkin::WorkingDirectory m_cwd{m_root.path()};
    TestSkin::CapturedMessages m_sinks;
    TestSkin::LibraryOnSkinSearch m_library; // started after the sinks are captured, stopped before
};

TEST_F(StyleMessages, TheFirstSheetOfALoadIsNamed)
{
    EXPECT_THAT(loadMessages("A { a: 1; }\n.x"),
                ElementsAre("Stylesheet error: main.css:2 - PARSER ERROR at line 2: Expecting statement, whitespace or "
                            "eoi"));
}

TEST_F(StyleMessages, ATextOrBufferIsNamed)
{
    StyleParser2 text;
    text.processString(std::string("\n.x"));
    StyleParser2 buffer;
    buffer.processBuffer("\n.x", "buffer.css");
    EXPECT_THAT(m_sinks.messages(),
                ElementsAre(HasSubstr("Stylesheet error: (StyleParser2::processString):2 - PARSER ERROR at line 2"),
                            HasSubstr("Stylesheet error: buffer.css:2 - PARSER ERROR at line 2")));
    EXPECT_EQ(buffer.getErrors().begin()->first, "buffer.css");
}

// A NUL byte or a line break in a name is shown escaped, and the whole message with its reason
// reaches the sinks (which pass it on as a C string).
TEST_F(StyleMessages, NamesAreEscaped)
{
    auto const messages = loadMessages("@import url('a\0b.css');\nA { image: url('/p\x1b[2Jq'); }\n"s);
    EXPECT_THAT(messages,
                ElementsAre("Stylesheet error: main.css:1 - PARSER ERROR at line 1: refused import of stylesheet "
                            "a\\x00b.css: resource name holds a NUL byte: \"a\\x00b.css\"",
                            "Stylesheet error: main.css:2 - PARSER ERROR at line 2: refused image: absolute resource "
                            "name: \"/p\\x1b[2Jq\""));
    for (std::string const& message : messages)
        EXPECT_EQ(message.find_first_of("\0\n\x1b"s), std::string::npos) << message;
}

// A long name is quoted by its beginning and its length: the message stays short and keeps its
// reason.
TEST_F(StyleMessages, LongNamesAreCut)
{
    std::string const name(1024 * 1024, 'n');
    auto const messages = loadMessages("@import url('/" + name + "');\nA { image: url('/" + name + "'); b: $" + name
                                       + "; }\n");
    ASSERT_EQ(messages.size(), 3u);
    for (std::string const& message : messages) {
        EXPECT_LT(message.size(), sc_maxMessageBytes) << message;
        EXPECT_THAT(message, HasSubstr("... (")) << message;
    }
    EXPECT_THAT(messages[0], AllOf(HasSubstr("refused import of stylesheet /nnnn"), HasSubstr("absolute resource name")));
    EXPECT_THAT(messages[1], HasSubstr("use of undefined constant nnnn"));
    EXPECT_THAT(messages[2], AllOf(HasSubstr("refused image: absolute resource name: \"/nnnn"),
                                   HasSubstr("\"... (1048577 bytes)")));
}

} // namespace
} // namespace ZV::ZWL
