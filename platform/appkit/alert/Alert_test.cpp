#include "platform/appkit/alert/Alert.h"

#include "platform/appkit/alert/test/ScriptedBackEnd.h"

#include <gtest/gtest.h>

namespace platform::appkit::alert {
namespace {

// A two-button alert whose default, index 1, is "No" with tag 3, so the default answer differs
// from the first button's tag.
Alert yesNo()
{
    Alert alert;
    alert.messageText = "Updater";
    alert.informativeText = "Quit?";
    alert.buttons = {{"Yes", 2}, {"No", 3}};
    alert.defaultButton = 1;
    alert.style = Style::Informational;
    return alert;
}

// Tests the alert core twice: once with no back end installed, so standard error answers, and once
// with the scripted back end installed for a single test.
TEST(Alert, WithoutADisplayWritesToStandardErrorAndAnswersTheDefault)
{
    testing::internal::CaptureStderr();
    int const answer = runModal(yesNo());
    // The default button is shown in brackets and named on the answer line.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Updater\nQuit?\nYes [No]\n-> No\n");
    EXPECT_EQ(answer, 3);
}

TEST(Alert, AnAlertWithoutButtonsGetsOK)
{
    Alert alert;
    alert.messageText = "Zavel";
    // Index 5 has no button; runModal adds "OK" and resets the index to 0, and the empty
    // informative text leaves an empty second line.
    alert.defaultButton = 5;
    testing::internal::CaptureStderr();
    EXPECT_EQ(runModal(alert), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Zavel\n\n[OK]\n-> OK\n");
}

TEST(Alert, ScriptedBackEndRecordsAndAnswers)
{
    ScriptedBackEnd backEnd({2});
    // Removed at the end of the test, so later tests get the standard-error back end again.
    ScopedBackEnd installed(backEnd);
    EXPECT_EQ(runModal(yesNo()), 2);
    // The script held one answer, so the second call falls back to the default, index 1, whose tag
    // is 3.
    EXPECT_EQ(runModal(yesNo()), 3); // script used up: the default
    ASSERT_EQ(backEnd.asked().size(), 2u);
    Alert const& asked = backEnd.asked()[0];
    EXPECT_EQ(asked.messageText, "Updater");
    EXPECT_EQ(asked.informativeText, "Quit?");
    ASSERT_EQ(asked.buttons.size(), 2u);
    EXPECT_EQ(asked.buttons[1].title, "No");
    EXPECT_EQ(asked.defaultButton, 1u);
    EXPECT_EQ(asked.style, Style::Informational);
}

} // namespace
}  // namespace platform::appkit::alert
