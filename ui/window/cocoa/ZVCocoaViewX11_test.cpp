// End to end on a private X server through the UI layer's own classes: xdotool clicks into a
// standalone window and types, and the window receives the UI mouse and key events; Ctrl+Q is
// the quit command; the menu strip shows the menu bar built with HMenuBar, and clicking its
// item sends the item's command to the application.

#include <gtest/gtest.h>

#include "platform/appkit/menu/MenuStrip.h"
#include "platform/appkit/x11/test/PrivateXServer.h"
#include "ui/app/UITestSupport_test.h"
#include "ui/event/MouseEventData.h"
#include "ui/menu/HMenu.h"

#include <cstdio>
#include <string>
#include <vector>

namespace ZV::UIA {
namespace {

using platform::appkit::menuPopupItemRect;
using platform::appkit::menuStripTitleRect;
namespace xtest = platform::appkit::x11::test;

std::vector<std::string> s_viewLog;

bool logged(std::string const& line) { return std::find(s_viewLog.begin(), s_viewLog.end(), line) != s_viewLog.end(); }

struct InputWindow : StandaloneWindow {
    bool onEvent(u32 id, EventData* data) override
    {
        char line[96] = {};
        if (id == kEventMouseButton) {
            auto* d = static_cast<MouseButtonEventData*>(data);
            std::snprintf(line, sizeof line, "button %u/%u at %d,%d", d->button, d->state, d->position.x, d->position.y);
        } else if (id == kEventKeyDown || id == kEventKeyUp) {
            auto* d = static_cast<KeyEventData*>(data);
            std::snprintf(line, sizeof line, "%s %08X", id == kEventKeyDown ? "down" : "up", d->key);
        }
        if (line[0])
            s_viewLog.push_back(line);
        return StandaloneWindow::onEvent(id, data);
    }
};

TEST(ZVCocoaViewX11, ClicksKeysAndTheMenuStripThroughTheUILayer)
{
    xtest::PrivateXServer server;
    if (server.display().empty())
        GTEST_SKIP() << "Xvfb is not installed";
    setenv("DISPLAY", server.display().c_str(), 1);
    testing::testModule();
    ASSERT_TRUE(platform::appkit::selectWindowSystem("x11"));
    platform::appkit::ensureAppKit();
    platform::objc::send<id>(platform::objc::getClass("ZVCocoaStandaloneApplication"), platform::objc::selector("sharedApplication"));
    ASSERT_TRUE(Lib::init());
    auto* app = new testing::TestApplication;
    ASSERT_TRUE(testing::testModule().attachApplication(app));
    std::vector<std::string> commands;
    app->handler = [&](u32 eventId, EventData* data) {
        if (eventId == kEventCommand)
            commands.push_back(std::to_string(static_cast<CommandEventData*>(data)->commandId));
        if (eventId == kEventQueryQuit) {
            commands.push_back("quit?");
            static_cast<BoolEventData*>(data)->answer = false;
            return true;
        }
        return false;
    };

    HMenuBar bar;
    ASSERT_TRUE(bar.create());
    HPopupMenu help;
    help.create(0);
    help.insertCommandAt(-1, "&Knowledge base", 40000, 0, 0);
    bar.insertSubMenuAt(-1, "&Help", help);
    app->setMenu(bar);

    auto* window = new InputWindow;
    window->setAutoDelete(true);
    Window::CreateData data;
    data.flags = 0x7;
    data.style = 0x1;
    data.rect = {300, 200, 600, 350};
    data.setTitle("Input");
    ASSERT_TRUE(window->create(data));
    window->show(true);
    window->setKeyFocus();
    ASSERT_TRUE(xtest::spinUntil([&] { return window->isVisible(); }));

    // A double click at client (50, 40), then a right click.
    s_viewLog.clear();
    ASSERT_TRUE(xtest::xdotool({"mousemove", "--sync", "350", "240", "click", "--repeat", "2", "--delay", "50", "1", "click", "3"}));
    EXPECT_TRUE(xtest::spinUntil([] { return s_viewLog.size() >= 6; }));
    EXPECT_EQ(s_viewLog, (std::vector<std::string>{"button 1/1 at 50,40", "button 1/2 at 50,40", "button 1/3 at 50,40",
                         "button 1/2 at 50,40", "button 2/1 at 50,40", "button 2/2 at 50,40"}));

    // Shift+A: the key code with the Shift bit.
    s_viewLog.clear();
    ASSERT_TRUE(xtest::xdotool({"key", "shift+a"}));
    EXPECT_TRUE(xtest::spinUntil([] { return logged("down 10000041"); }));

    // Ctrl+Q is Command-Q: the Quit item asks the quit question, which the test refuses.
    ASSERT_TRUE(xtest::xdotool({"key", "ctrl+q"}));
    EXPECT_TRUE(xtest::spinUntil([&] { return std::find(commands.begin(), commands.end(), "quit?") != commands.end(); }));

    // The strip: Help opens, its item sends command 40000.
    commands.clear();
    platform::appkit::PixelRect const t = menuStripTitleRect(1);
    ASSERT_FALSE(t.empty());
    ASSERT_TRUE(xtest::xdotool({"mousemove", "--sync", std::to_string((t.left + t.right) / 2), std::to_string((t.top + t.bottom) / 2), "click", "1"}));
    ASSERT_TRUE(xtest::spinUntil([] { return !menuPopupItemRect(0).empty(); }));
    platform::appkit::PixelRect const r = menuPopupItemRect(0);
    ASSERT_TRUE(xtest::xdotool({"mousemove", "--sync", std::to_string(t.left + (r.left + r.right) / 2), std::to_string(24 + (r.top + r.bottom) / 2), "click", "1"}));
    EXPECT_TRUE(xtest::spinUntil([&] { return !commands.empty(); }));
    EXPECT_EQ(commands, std::vector<std::string>{"40000"});
    // The window kept its client size.
    EXPECT_EQ(window->getSize(true), ZV::GP::Point(300, 150));

    Application::destroyAllWindows();
    platform::objc::send(platform::appkit::NSApp(), platform::objc::selector("setMainMenu:"), id(nil));
    platform::foundation::RunLoop::main().runMode(platform::foundation::kCFRunLoopDefaultMode, platform::darwin::now(), false);
    testing::testModule().destroyApplication();
    Lib::deInit();
    // The connection to the private server closes before the server goes.
    ASSERT_TRUE(platform::appkit::selectWindowSystem("headless"));
}

} // namespace
} // namespace ZV::UIA
