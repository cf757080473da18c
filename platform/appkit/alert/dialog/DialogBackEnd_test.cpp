/*
 * Drives the dialog back end on the headless window system. Each test queues an action with
 * whenShown on the main dispatch queue, which runs it inside runModal's nested loop. The action
 * finds the dialog window by its title and injects input, and runModal then returns the tag that
 * this input pressed. One test feeds raw input events; another empties the font folder to reach
 * the standard-error fallback.
 */
#include "platform/appkit/alert/dialog/DialogBackEnd.h"

#include "platform/appkit/alert/dialog/FontLookup.h"

#include "platform/appkit/headless/HeadlessWindowSystem.h"
#include "platform/carbon/keyboard/VirtualKeys.h"
#include "platform/dispatch/Dispatch.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

namespace platform::appkit::alert {

namespace {

// Acts on the dialog from inside its nested loop.
void whenShown(std::function<void(headless::HeadlessWindowSystem&, headless::HeadlessWindow&)> action)
{
    // Queued asynchronously, so the action runs once the dialog's own loop services the main queue
    // and its window exists.
    platform::dispatch::dispatch_async(platform::dispatch::dispatch_get_main_queue(), [action] {
        auto* system = headless::HeadlessWindowSystem::current();
        // The dialog's title is the alert's message text.
        auto* window = system->window("Quit?");
        ASSERT_NE(window, nullptr);
        action(*system, *window);
    });
}

Alert quitDuringUpdate()
{
    Alert a;
    a.messageText = "Quit?";
    a.informativeText = "An update is running. Quitting now may leave the device unusable until it is updated again.";
    a.buttons = {{"Yes", 6}, {"No", 7}};
    a.defaultButton = 1;
    return a;
}

TEST(DialogBackEnd, ReturnPressesTheDefaultButtonEscapeCancelsAndClicksPress)
{
    ASSERT_TRUE(selectWindowSystem("headless"));
    DialogBackEnd dialog;
    whenShown([](auto& system, auto& window) {
        EXPECT_TRUE(window.visible());
        EXPECT_FALSE(window.resizable());
        system.injectKeyDown(window, platform::carbon::kVK_Return, u"\r");
    });
    // Return presses the default button, index 1 ("No"), whose tag is 7.
    EXPECT_EQ(dialog.runModal(quitDuringUpdate()), 7);

    Alert withCancel = quitDuringUpdate();
    withCancel.buttons.push_back({"Cancel", 2});
    // With a "Cancel" button present, Escape presses it, giving tag 2.
    whenShown([](auto& system, auto& window) { system.injectKeyDown(window, platform::carbon::kVK_Escape, u"\x1b"); });
    EXPECT_EQ(dialog.runModal(withCancel), 2);

    // The first button is the rightmost: a click near the right edge presses "Yes".
    whenShown([](auto& system, auto& window) {
        auto const c = window.client();
        // The window is 420 wide, so x = 390 lies inside the first button, which ends at 400 and
        // is at least 80 wide. The height is buttonTop + 48, so y = buttonTop + 18 lies inside the
        // 28 px button.
        system.injectButtonDown(window, 0, c.width() - 30, c.height() - 30);
    });
    EXPECT_EQ(dialog.runModal(quitDuringUpdate()), 6);
    // Every dialog window is gone once its runModal returns.
    EXPECT_EQ(headless::HeadlessWindowSystem::current()->windows().size(), 0u);
}

// The dialog reads the input that the window system reports for keys and buttons, by virtual key
// code and NSEvent's button numbers, as the X11 back end sends it.
TEST(DialogBackEnd, KeysAndButtonsAsTheWindowSystemReportsThem)
{
    using Kind = NativeInputEvent::Kind;
    auto key = [](std::uint16_t keyCode) {
        NativeInputEvent e;
        e.kind = Kind::KeyDown;
        e.keyCode = keyCode;
        return e;
    };
    auto press = [](int button) {
        NativeInputEvent e;
        e.kind = Kind::ButtonDown;
        e.button = button;
        return e; // placed on the rightmost button ("Yes") below
    };
    struct Case {
        char const* name;
        std::vector<NativeInputEvent> input;
        int answer;
    } const cases[] = {
        {"Return", {key(platform::carbon::kVK_Return)}, 7},
        {"keypad Enter", {key(platform::carbon::kVK_ANSI_KeypadEnter)}, 7},
        {"Escape", {key(platform::carbon::kVK_Escape)}, 2},
        {"left click", {press(0)}, 6},
        {"a right click presses nothing", {press(1), key(platform::carbon::kVK_Escape)}, 2},
    };
    ASSERT_TRUE(selectWindowSystem("headless"));
    DialogBackEnd dialog;
    Alert withCancel = quitDuringUpdate();
    withCancel.buttons.push_back({"Cancel", 2});
    for (Case const& c : cases) {
        whenShown([&c](auto& system, auto& window) {
            for (NativeInputEvent e : c.input) {
                // Every event is placed 30 px in from the bottom-right corner, on "Yes".
                e.x = window.client().width() - 30;
                e.y = window.client().height() - 30;
                system.injectInput(window, e);
            }
        });
        EXPECT_EQ(dialog.runModal(withCancel), c.answer) << c.name;
    }
}

TEST(DialogBackEnd, WithoutAFontTheAlertGoesToStandardErrorWithTheReason)
{
    ASSERT_TRUE(selectWindowSystem("headless"));
    // The process id in the name keeps test processes running at the same time from sharing a
    // folder.
    auto const empty = std::filesystem::temp_directory_path() / ("zv-no-fonts-" + std::to_string(::getpid()));
    std::filesystem::create_directories(empty);
    useFontFolder(empty.string()); // a machine without fonts
    DialogBackEnd dialog;
    ::testing::internal::CaptureStderr();
    int const answer = dialog.runModal(quitDuringUpdate());
    std::string const written = ::testing::internal::GetCapturedStderr();
    // System fonts come back before the checks, so later tests find fonts even if a check here
    // fails.
    useFontFolder("");
    std::filesystem::remove_all(empty);
    EXPECT_EQ(answer, 7) << "the default button";
    // The reason comes from the text renderer's problem text.
    EXPECT_NE(written.find("cannot be shown: no font for \"DejaVu Sans\""), std::string::npos) << written;
    EXPECT_NE(written.find("Quit?\nAn update is running."), std::string::npos) << written;
    // When no font is found, no window is left behind.
    EXPECT_EQ(headless::HeadlessWindowSystem::current()->windows().size(), 0u) << "no empty window";
}

} // namespace
}  // namespace platform::appkit::alert
