// End to end on a private X server: a widget window with a bar, a label and a button styled by a
// sheet; xdotool presses the button as a user would, the pressed look shows on the screen while
// the mouse button is held (read back with XGetImage), and the release clicks it once.

#include <gtest/gtest.h>

#include "platform/appkit/x11/test/PrivateXServer.h"
#include "ui/app/UITestSupport_test.h"
#include "zwl/Core/Lib.h"
#include "zwl/resource/testsupport/TestSkin.h"
#include "zwl/style/StyleSheetManager.h"
#include "zwl/widgets/Bar.h"
#include "zwl/widgets/Button.h"
#include "zwl/widgets/Label.h"
#include "zwl/window/Window.h"

#include "platform/appkit/x11/test/WindowProbe.h"

#include <boost/filesystem.hpp>

#include <cstdlib>
#include <string>

namespace ZV::ZWL {
namespace {

namespace xtest = platform::appkit::x11::test;

int ignoreXErrors(Display*, XErrorEvent*) { return 0; }

TEST(WidgetWindowX11, ARealClickOnAStyledButtonShowsItsPressedLookAndClicksItOnce)
{
    xtest::PrivateXServer server;
    if (server.display().empty())
        GTEST_SKIP() << "Xvfb is not installed";
    char const* const outerDisplay = std::getenv("DISPLAY");
    std::string const previousDisplay = outerDisplay ? outerDisplay : "";
    setenv("DISPLAY", server.display().c_str(), 1);
    UIA::testing::testModule();
    ASSERT_TRUE(platform::appkit::selectWindowSystem("x11"));
    platform::appkit::ensureAppKit();
    platform::objc::send<id>(platform::objc::getClass("ZVCocoaStandaloneApplication"), platform::objc::selector("sharedApplication"));
    ASSERT_TRUE(UIA::Lib::init());
    auto* app = new UIA::testing::TestApplication;
    ASSERT_TRUE(UIA::testing::testModule().attachApplication(app));

    TestSkin::TempFolder skin;
    boost::filesystem::create_directories(skin.path() / "skin" / "fonts");
    boost::filesystem::copy_file("/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf",
                                 skin.path() / "skin" / "fonts" / "LiberationSans-Regular.ttf");
    TestSkin::WorkingDirectory workingDirectory(skin.path());
    ASSERT_TRUE(Lib::init());
    Lib::setSearchSkinDirectory(true);
    StyleSheetManager::get()->getDefaultStyleSheet().createDirect(
        "* { font-name: url(\"LiberationSans-Regular.ttf\"); font-size: 14; foreground-color: rgb(0, 0, 0); }\n"
        "Bar.Main { background-color: rgb(32, 64, 128); margin: 20; spacing: 10; }\n"
        "Label.Caption { background-color: rgb(255, 255, 255); height: 30; }\n"
        "Button.Push { background-color: rgb(200, 200, 200); height: 50; horizontal-alignment: center; vertical-alignment: center; }\n"
        "Button.Push:down { background-color: rgb(200, 0, 0); }\n"
        "Button.Push:over { background-color: rgb(220, 220, 0); }\n");

    {
        auto root = std::make_shared<Bar>();
        root->style(kWidgetAlignmentTop, "Main");
        auto label = std::make_shared<Label>();
        label->style("Firmware 1.2.3", "Caption");
        auto button = std::make_shared<Button>();
        button->style("UPDATE", "Push");
        root->insertChildWidget(label, "caption");
        root->insertChildWidget(button, "update");
        int clicks = 0;
        button->clicked().connect([&](Button::tSignalData const*) { ++clicks; });

        Window<UIA::StandaloneWindow> window;
        UIA::Window::CreateData data;
        data.flags = 0x7;
        data.style = 0x1;
        data.rect = {200, 150, 500, 310};
        data.setTitle("Widget window");
        ASSERT_TRUE(window.create(data));
        window.setRoot(root, "root");
        window.show(true);
        // The window takes the keyboard focus first: on a server without a window manager the
        // focus follows the pointer, and a click that moves it there would first take it away
        // (the window resigning key and going inactive), which releases the held button.
        window.UIA::WindowBase::setKeyFocus();
        ASSERT_TRUE(xtest::spinUntil([&] { return window.isVisible(); }));
        // The button: (20, 60) to (280, 110) in the client area.
        ASSERT_TRUE(xtest::spinUntil([&] { return button->getAbsolutePos() == GP::Point(20, 60); }));

        Display* display = XOpenDisplay(server.display().c_str());
        ASSERT_NE(display, nullptr);
        auto const previousHandler = XSetErrorHandler(ignoreXErrors);
        ::Window x11 = 0;
        ASSERT_TRUE(xtest::spinUntil([&] { return (x11 = xtest::findWindow(display, DefaultRootWindow(display), "Widget window")) != 0; }))
            << "the window is not on the server";
        auto pixel = [&](int x, int y) { return xtest::pixelAt(display, x11, x, y); };
        // The bar, the label and the button: a frame may reach the server in several requests.
        EXPECT_TRUE(xtest::spinUntil([&] { return pixel(5, 5) == 0x204080 && pixel(25, 25) == 0xFFFFFF && pixel(25, 85) == 0xC8C8C8; }))
            << std::hex << pixel(5, 5) << " " << pixel(25, 25) << " " << pixel(25, 85);

        int screenX = 0, screenY = 0;
        ::Window child = 0;
        XTranslateCoordinates(display, x11, DefaultRootWindow(display), 150, 85, &screenX, &screenY, &child);
        ASSERT_TRUE(xtest::xdotool({"mousemove", "--sync", std::to_string(screenX), std::to_string(screenY), "mousedown", "1"}));
        EXPECT_TRUE(xtest::spinUntil([&] { return pixel(25, 85) == 0xC80000; })) << std::hex << pixel(25, 85);
        EXPECT_EQ(clicks, 0);
        ASSERT_TRUE(xtest::xdotool({"mouseup", "1"}));
        EXPECT_TRUE(xtest::spinUntil([&] { return clicks > 0 && pixel(25, 85) == 0xDCDC00; })) << std::hex << pixel(25, 85);
        // A while later it is still one click.
        platform::foundation::RunLoop::main().runMode(platform::foundation::kCFRunLoopDefaultMode,
                                                      platform::darwin::now() + std::chrono::milliseconds(300), false);
        EXPECT_EQ(clicks, 1);

        XSetErrorHandler(previousHandler);
        XCloseDisplay(display);
        window.destroy();
    }
    UIA::Application::destroyAllWindows();
    platform::foundation::RunLoop::main().runMode(platform::foundation::kCFRunLoopDefaultMode, platform::darwin::now(), false);
    Lib::deInit();
    Lib::setSearchSkinDirectory(false);
    UIA::testing::testModule().destroyApplication();
    UIA::Lib::deInit();
    // The connection to the private server closes before the server goes.
    ASSERT_TRUE(platform::appkit::selectWindowSystem("headless"));
    if (previousDisplay.empty())
        unsetenv("DISPLAY");
    else
        setenv("DISPLAY", previousDisplay.c_str(), 1);
}

} // namespace
} // namespace ZV::ZWL
