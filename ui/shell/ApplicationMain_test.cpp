/*
 * Runs applicationMain end to end on the headless window system under a virtual clock. The test
 * module's init hook attaches a TestApplication, creates and shows a TickingWindow, and schedules
 * a quit 400 ms later. After applicationMain returns, the test checks the order of calls, the
 * native window's size and visibility at quit time, and the tick count. It also checks that the
 * windows and the module's application are gone, that the arguments were kept in CLI::s_argc and
 * CLI::s_argv, and that a user default it expects is set.
 */
#include "ui/shell/ApplicationMain.h"

#include "ui/app/UITestSupport_test.h"
#include "ui/cli/CommandLineArguments.h"
#include "ui/window/WindowEvents.h"
#include "platform/foundation/defaults/UserDefaults.h"

namespace ZV::UIA {
namespace {

using namespace std::chrono_literals;

using testing::TestApplication;
using testing::TestModule;
using testing::testModule;

// Counts timer events, which it consumes, and records every event id it sees. It subscribes when
// it is created and unsubscribes when it closes, so the manager holds no pointer to the window
// after it closes.
struct TickingWindow : StandaloneWindow {
    int ticks = 0;
    HEventTimer timer = nullptr;
    std::vector<u32> seen;
    bool onEvent(u32 id, EventData* data) override
    {
        seen.push_back(id);
        if (id == kEventWindowCreated)
            timer = setEventTimer(0, -10);
        if (id == kEventTimer) {
            ++ticks;
            return true;
        }
        if (id == kEventWindowClosed && timer) {
            killEventTimer(timer);
            timer = nullptr;
        }
        return StandaloneWindow::onEvent(id, data);
    }
};

TEST(ApplicationMain, AProgramStartsOpensItsWindowTicksAndQuits)
{
    testModule();
    ASSERT_TRUE(platform::appkit::selectWindowSystem("headless"));
    auto* system = platform::appkit::headless::HeadlessWindowSystem::current();
    platform::darwin::VirtualClock clock;
    platform::darwin::ScopedClock scoped(clock);
    platform::foundation::RunLoop::main().reset();

    std::vector<std::string> order;
    TickingWindow* window = nullptr;
    int ticksAtQuit = 0;
    bool sawWindow = false;
    testModule().onInit = [&](TestModule& module) {
        order.push_back("module init");
        if (!Lib::init())
            return false;
        auto* app = new TestApplication;
        if (!module.attachApplication(app))
            return false;
        window = new TickingWindow;
        window->setAutoDelete(true);
        Window::CreateData data;
        data.flags = 0x5;
        data.style = 0x1;
        data.rect = {0, 0, 627, 335};
        data.setTitle("Program");
        if (!window->create(data))
            return false;
        window->show(true);
        // The app pointer is copied into the callback. The locals captured by reference live until
        // applicationMain returns, which is after the callback runs.
        app->executeAfter(400ms, [&, app] {
            auto* native = system->window("Program");
            sawWindow = native && native->visible() && native->client().width() == 627 && native->client().height() == 335;
            ticksAtQuit = window->ticks;
            order.push_back("quit");
            app->postQuit();
        });
        return true;
    };
    char name[] = "program";
    char* argv[] = {name, nullptr};
    auto const start = platform::darwin::now();
    EXPECT_EQ(applicationMain(1, argv), 0);
    // Cleared so that later tests using the shared test module do not run this hook, whose
    // captures refer to this test's locals.
    testModule().onInit = nullptr;
    EXPECT_EQ(order, (std::vector<std::string>{"module init", "quit"}));
    EXPECT_TRUE(sawWindow);
    // 40 ms ticks from the window's creation to the quit 400 ms later.
    EXPECT_GE(ticksAtQuit, 9);
    EXPECT_LE(ticksAtQuit, 10);
    EXPECT_GE(platform::darwin::now() - start, 400ms);
    EXPECT_EQ(system->window("Program"), nullptr); // all windows destroyed at termination
    EXPECT_EQ(testModule().getApplication(), nullptr); // the module stopped
    EXPECT_EQ(CLI::s_argc, 1);
    EXPECT_STREQ(CLI::s_argv[0], "program");
    EXPECT_TRUE(platform::foundation::UserDefaults::standard().boolForKey("NSDisabledCharacterPaletteMenuItem"));
    Lib::deInit();
}

} // namespace
}  // namespace ZV::UIA
