// The application's start on the headless window system: the window it makes, and the start
// that ends when no window can be made.

#include "updater/wizard_gui_ALL/FirmwareUpdaterApp.h"

#include "zwl/window/WidgetTestSupport_test.h"

#include <gtest/gtest.h>

namespace {

// Runs on the headless window system that WidgetTest provides through m_system.
class FirmwareUpdaterAppTest : public ZV::ZWL::testing::WidgetTest {
protected:
    // The callbacks answer false or do nothing, except the device info, which gives 0.3.7 as the
    // newest version.
    FirmwareUpdaterAppTest()
        : m_config("Vireo Pilota Q7", "VPQ7", "VPQ7", "VPQ7 Updater", "VIREO PILOTA Q7 UPDATER", "Notice", "1.4.0", "", "",
                   "", "", "", "", [] { return false; }, [] { return false; }, [] { return false; },
                   [](std::atomic<std::int32_t>&) { return false; },
                   [](ZV::ZHL2::USBDeviceInfo&, std::string&, std::string& newest, bool&) { newest = "0.3.7"; },
                   [] { return false; }, [](ZV::ZWL::Window<ZV::UIA::StandaloneWindow>*) {}, [] {})
    {
    }

    ZV::FirmwareUpdaterConfig m_config;
};

// The window is found by its title, is shown, cannot be resized and has a 627 by 335 client area.
// All windows are destroyed before deInit.
TEST_F(FirmwareUpdaterAppTest, ShowsItsFixedSizeWindow)
{
    ZV::FirmwareUpdaterApp app(m_config);
    ASSERT_TRUE(app.init());
    auto* window = m_system->window("VPQ7 Updater");
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->visible());
    EXPECT_FALSE(window->resizable());
    EXPECT_EQ(window->client().width(), 627);
    EXPECT_EQ(window->client().height(), 335);
    EXPECT_EQ(app.getApplicationTitle(), "VIREO PILOTA Q7 UPDATER");
    ZV::UIA::Application::destroyAllWindows();
    turn();
    app.deInit(true);
}

TEST_F(FirmwareUpdaterAppTest, EndsTheStartWhenNoWindowCanBeMade)
{
    // With every window creation refused, init must return false and leave no window behind.
    // Refusal is switched off again before the checks.
    m_system->refuseWindows(true);
    ZV::FirmwareUpdaterApp app(m_config);
    EXPECT_FALSE(app.init());
    m_system->refuseWindows(false);
    EXPECT_EQ(m_system->window("VPQ7 Updater"), nullptr);
    EXPECT_TRUE(ZV::UIA::Application::getWindows().empty());
    app.deInit(false);
}

} // namespace
