#include "platform/appkit/alert/dialog/DialogBackEnd.h"

#include "platform/appkit/headless/HeadlessWindowSystem.h"
#include "platform/dispatch/Dispatch.h"

#include <gtest/gtest.h>

using namespace platform::appkit;
using namespace platform::appkit::alert;

namespace {

// Acts on the dialog from inside its nested loop.
void whenShown(std::function<void(headless::HeadlessWindowSystem&, headless::HeadlessWindow&)> action)
{
    platform::dispatch::dispatch_async(platform::dispatch::dispatch_get_main_queue(), [action] {
        auto* system = headless::HeadlessWindowSystem::current();
        auto* window = system->window("Quit?");
        ASSERT_NE(window, nullptr);
        action(*system, *window);
    });
}

Alert yesNo()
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
        system.injectKeyDown(window, 0xFF0D);
    });
    EXPECT_EQ(dialog.runModal(yesNo()), 7);

    Alert withCancel = yesNo();
    withCancel.buttons.push_back({"Cancel", 2});
    whenShown([](auto& system, auto& window) { system.injectKeyDown(window, 0xFF1B); });
    EXPECT_EQ(dialog.runModal(withCancel), 2);

    // The first button is the rightmost: a click near the right edge presses "Yes".
    whenShown([](auto& system, auto& window) {
        auto const c = window.client();
        system.injectButtonDown(window, 1, c.width() - 30, c.height() - 30);
    });
    EXPECT_EQ(dialog.runModal(yesNo()), 6);
    EXPECT_EQ(headless::HeadlessWindowSystem::current()->windows().size(), 0u);
}

} // namespace
