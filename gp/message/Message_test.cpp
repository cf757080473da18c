/*
 * Checks Message::show against a ScriptedBackEnd, which ScopedBackEnd installs for its scope.
 * Alerts are recorded in asked() instead of shown, and are answered from the script given to the
 * back end's constructor. The tests cover the six button sets, the default index, caption and
 * text, icon styles, UTF-8 filtering and translated labels, the last in a re-executed process.
 */
#include "gp/message/Message.h"

#include "gp/app/Application.h"
#include "gp/gettext/GetText.h"
#include "platform/appkit/alert/test/ScriptedBackEnd.h"

#include <gtest/gtest.h>

namespace ZV::GP {
namespace {

using platform::appkit::alert::Alert;
using platform::appkit::alert::Button;
using platform::appkit::alert::ScopedBackEnd;
using platform::appkit::alert::ScriptedBackEnd;
using platform::appkit::alert::Style;

// Joins each title with its tag, as in "Yes=2", so one comparison checks label text, order and
// answer code together.
std::vector<std::string> titles(Alert const& alert)
{
    std::vector<std::string> result;
    for (Button const& button : alert.buttons)
        result.push_back(button.title + "=" + std::to_string(button.tag));
    return result;
}

// Every case passes eButtonNone, so every recorded alert must keep index 0 as its default.
TEST(Message, ButtonSetsInTheOrderAdded)
{
    using V = std::vector<std::string>;
    struct Case {
        Message::eType type;
        V buttons;
    } const cases[] = {
        {Message::eTypeOK, V{"OK=0"}},
        {Message::eTypeOKCancel, V{"OK=0", "Cancel=1"}},
        {Message::eTypeYesNo, V{"Yes=2", "No=3"}},
        {Message::eTypeYesNoCancel, V{"Yes=2", "No=3", "Cancel=1"}},
        {Message::eTypeRetryCancel, V{"Retry=5", "Cancel=1"}},
        {Message::eTypeAbortRetryIgnore, V{"Abort=4", "Retry=5", "Ignore=6"}},
    };
    ScriptedBackEnd backEnd;
    ScopedBackEnd installed(backEnd);
    for (Case const& c : cases)
        Message::show("text", c.type, Message::eButtonNone, Message::eIconInformation, "caption");
    ASSERT_EQ(backEnd.asked().size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(titles(backEnd.asked()[i]), cases[i].buttons);
        EXPECT_EQ(backEnd.asked()[i].defaultButton, 0u);
    }
}

// The script answers Yes although No is the default, so show returns the pressed button rather
// than the default.
TEST(Message, TheQuitQuestion)
{
    ScriptedBackEnd backEnd({Message::eButtonYes});
    ScopedBackEnd installed(backEnd);
    EXPECT_EQ(Message::show("Do you really want to quit ?", Message::eTypeYesNo, Message::eButtonNo,
                            Message::eIconQuestion, nullptr),
              Message::eButtonYes);
    Alert const& asked = backEnd.asked().at(0);
    EXPECT_EQ(asked.messageText, ZV::GP::Application::s_pAppName);
    EXPECT_EQ(asked.informativeText, "Do you really want to quit ?");
    EXPECT_EQ(asked.buttons.at(asked.defaultButton).title, "No");
    EXPECT_EQ(asked.style, Style::Informational);
}

// With no script the back end answers the default button, so the answers here name whichever
// button ended up at index 0.
TEST(Message, OKWithoutDefaultAnswersOK)
{
    ScriptedBackEnd backEnd;
    ScopedBackEnd installed(backEnd);
    EXPECT_EQ(Message::show("t", Message::eTypeOK, Message::eButtonNone, Message::eIconInformation, nullptr),
              Message::eButtonOK);
    // A default that no button carries leaves the first as the default.
    EXPECT_EQ(Message::show("t", Message::eTypeYesNo, Message::eButtonCancel, Message::eIconInformation, nullptr),
              Message::eButtonYes);
}

// Type 9 is outside 0..5, so no alert reaches the back end and the default comes back unchanged.
TEST(Message, UnknownButtonSetsShowNothing)
{
    ScriptedBackEnd backEnd;
    ScopedBackEnd installed(backEnd);
    EXPECT_EQ(Message::show("t", static_cast<Message::eType>(9), Message::eButtonRetry,
                            Message::eIconInformation, nullptr),
              Message::eButtonRetry);
    EXPECT_TRUE(backEnd.asked().empty());
}

// The icons are raw ints so that 5, outside the enum, can be passed; it must leave the style
// unset.
TEST(Message, IconStyles)
{
    struct Case {
        int icon;
        std::optional<Style> style;
    } const cases[] = {{0, Style::Informational}, {1, Style::Critical}, {2, Style::Warning},
                       {3, Style::Informational}, {4, Style::Informational}, {5, std::nullopt}};
    ScriptedBackEnd backEnd;
    ScopedBackEnd installed(backEnd);
    for (Case const& c : cases)
        Message::show("t", Message::eTypeOK, Message::eButtonNone, static_cast<Message::eIcon>(c.icon), nullptr);
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(backEnd.asked()[i].style, cases[i].style) << cases[i].icon;
}

// The 0xFF byte and the lone 0x80 continuation byte are invalid and vanish, while the two-byte
// sequence after b survives.
TEST(Message, InvalidUTF8IsDropped)
{
    ScriptedBackEnd backEnd;
    ScopedBackEnd installed(backEnd);
    Message::show("a\xFF" "b\xC3\xA9", Message::eTypeOK, Message::eButtonNone, Message::eIconInformation,
                  "c\x80" "d");
    EXPECT_EQ(backEnd.asked().at(0).informativeText, "ab\xC3\xA9");
    EXPECT_EQ(backEnd.asked().at(0).messageText, "cd");
}

// Runs in a child process: French chosen before the first message box.
void showTranslatedLabels()
{
    // This must run before the first show in this process, since the domain is made once.
    ZV::GP::GetTextLoader::initLocale("fr_FR");
    ScriptedBackEnd backEnd;
    ScopedBackEnd installed(backEnd);
    Message::show("t", Message::eTypeYesNoCancel, Message::eButtonCancel, Message::eIconInformation, nullptr);
    Alert const& asked = backEnd.asked().at(0);
    auto const got = titles(asked);
    // The result goes to stderr because EXPECT_EXIT matches its pattern against the child's
    // stderr.
    std::fprintf(stderr, "%s %s %s default %zu\n", got[0].c_str(), got[1].c_str(), got[2].c_str(),
                 asked.defaultButton);
    std::exit(0);
}

// The library's domain is made once per process, so the translated labels are checked in a
// fresh process (not a fork of this one, whose domain may exist already).
TEST(MessageDeathTest, LabelsAreTranslatedThroughTheLibrarysCatalogue)
{
    // The threadsafe style re-executes the test binary for the child instead of forking, so the
    // child has no domain yet.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The labels change with the locale but the tags keep the answer codes. "default 2" is Cancel,
    // the third button.
    EXPECT_EXIT(showTranslatedLabels(), testing::ExitedWithCode(0), "Oui=2 Non=3 Annuler=1 default 2");
}

} // namespace
}  // namespace ZV::GP
