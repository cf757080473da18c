#pragma once
// Test support for widget trees in real widget windows: the UI fixture (headless window system,
// virtual clock, application with its master timer), the widget library started, a skin folder
// holding Liberation Sans so that sheets name a real font, and helpers that write a sheet, make
// a window, let ticks pass and send mouse events the way the view sends them.

#include "ui/app/UITestSupport_test.h"
#include "ui/event/MouseEventData.h"
#include "ui/picture/Picture.h"
#include "ui/window/WindowImpl.h"
#include "zwl/Core/Lib.h"
#include "zwl/resource/testsupport/TestSkin.h"
#include "zwl/style/StyleSheetManager.h"
#include "zwl/window/Window.h"

#include <boost/filesystem.hpp>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

namespace ZV::ZWL::testing {

using WidgetWindow = Window<UIA::StandaloneWindow>;

// One master tick.
inline constexpr std::chrono::milliseconds kTick{40};

// "font-name" of the test skin's font.
inline constexpr char const* kFontRule = "font-name: url(\"LiberationSans-Regular.ttf\"); font-size: 12;";

class WidgetTest : public UIA::testing::UITest {
protected:
    void SetUp() override
    {
        UIA::testing::UITest::SetUp();
        boost::filesystem::create_directories(m_skin.path() / "skin" / "fonts");
        boost::filesystem::copy_file("/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf",
                                     m_skin.path() / "skin" / "fonts" / "LiberationSans-Regular.ttf");
        ASSERT_TRUE(Lib::init());
        Lib::setSearchSkinDirectory(true);
    }
    void TearDown() override
    {
        m_window.reset();
        UIA::Application::destroyAllWindows();
        turn();
        Lib::deInit();
        Lib::setSearchSkinDirectory(false);
        UIA::testing::UITest::TearDown();
    }

    // Replaces the rules of the default sheet.
    static void useSheet(std::string const& text) { StyleSheetManager::get()->getDefaultStyleSheet().createDirect(text); }

    // A shown window of the client size holding the root, painted once.
    WidgetWindow& openWindow(std::shared_ptr<Widget> const& root, GP::Point size = {627, 335}, char const* title = "Widgets")
    {
        m_window = std::make_unique<WidgetWindow>();
        UIA::Window::CreateData data;
        data.flags = 0x5;
        data.style = 0x1;
        data.rect = {0, 0, size.x, size.y};
        data.setTitle(title);
        EXPECT_TRUE(m_window->create(data));
        m_window->setRoot(root, "root");
        m_window->show(true);
        ticks(1);
        return *m_window;
    }

    void ticks(int n) { runFor(kTick * n); }

    // What the view sends for a button change at a client position.
    void mouseButton(UIA::u32 button, UIA::u32 state, GP::Point at)
    {
        UIA::MouseButtonEventData data;
        data.position = at;
        data.button = button;
        data.state = state;
        m_window->getImpl()->sendEvent(UIA::kEventMouseButton, &data, false);
    }
    void mouse(UIA::u32 id, GP::Point at)
    {
        UIA::MouseEventData data;
        data.position = at;
        m_window->getImpl()->sendEvent(id, &data, false);
    }
    void click(GP::Point at)
    {
        mouse(UIA::kEventMouseMove, at);
        mouseButton(UIA::kMouseButtonLeft, UIA::kMouseButtonDown, at);
        mouseButton(UIA::kMouseButtonLeft, UIA::kMouseButtonUp, at);
    }
    void windowNotice(UIA::u32 id)
    {
        UIA::EventData empty;
        m_window->getImpl()->sendEvent(id, &empty, false);
    }

    // The canvas pixel (0xAARRGGBB) at a window position.
    std::uint32_t canvasPixel(GP::Point at) const { return m_window->getCanvas().getPicture()->getRow(at.y)[at.x]; }
    // What the window shows at a client position (0xAARRGGBB).
    std::uint32_t screenPixel(GP::Point at) const { return m_system->window(m_title)->screen().pixel(at.x, at.y); }

    TestSkin::TempFolder m_skin;
    TestSkin::WorkingDirectory m_workingDirectory{m_skin.path()};
    std::unique_ptr<WidgetWindow> m_window;
    std::string m_title = "Widgets";
};

} // namespace ZV::ZWL::testing
