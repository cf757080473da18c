/*
 * Checks the application's event routing, its main-window bookkeeping, the quit question and flag,
 * and the small services, using the fixture's m_app and its module. turn() and runFor() let
 * scheduled work run, and TerminateCounter counts the terminates.
 */
#include "ui/app/UITestSupport_test.h"

namespace ZV::UIA {
namespace {

using namespace std::chrono_literals;

using testing::TestApplication;
using testing::testModule;
using testing::TerminateCounter;
using testing::UITest;

class ApplicationTest : public UITest {
};

// Records every id it gets and, when handles is set, claims kEventCommand before the base window
// sees it.
struct CommandWindow : StandaloneWindow {
    bool handles = false;
    std::vector<u32> seen;
    bool onEvent(u32 id, EventData* data) override
    {
        seen.push_back(id);
        if (id == kEventCommand && handles)
            return true;
        return StandaloneWindow::onEvent(id, data);
    }
};

TEST_F(ApplicationTest, CommandsGoToTheMainWindowFirst)
{
    CommandWindow window;
    Window::CreateData data;
    ASSERT_TRUE(window.create(data));
    // Creating the window made it the main window.
    EXPECT_EQ(m_app->getMainWindow(), &window);
    CommandEventData command(40000);
    window.handles = true;
    // The window handled it, so the application records nothing.
    EXPECT_TRUE(m_app->sendEvent(kEventCommand, &command));
    EXPECT_TRUE(m_app->seen.empty());
    window.handles = false;
    // Unhandled, the command falls through to the application, which records it and returns false
    // because 40000 is not the quit command.
    EXPECT_FALSE(m_app->sendEvent(kEventCommand, &command));
    EXPECT_EQ(m_app->seen, std::vector<u32>{kEventCommand});
    // Other ids never reach the window through the application.
    EventData empty;
    m_app->sendEvent(kEventAppActivated, &empty);
    // The window saw its creation and the two commands, but not the activation event.
    EXPECT_EQ(window.seen, (std::vector<u32>{kEventWindowCreated, kEventCommand, kEventCommand}));
}

TEST_F(ApplicationTest, AMainWindowThatGoesAwayIsNoLongerTheMainWindow)
{
    TerminateCounter terminate;
    struct Case {
        char const* name;
        bool autoDelete; // closed and deleted with its native window, else deleted by its owner
    } const cases[] = {{"closed auto-delete window", true}, {"window deleted by its owner", false}};
    for (auto const& c : cases) {
        auto* window = new CommandWindow;
        window->handles = true;
        // The two cases reach the removal by different paths: destroy() on an auto-delete window,
        // and a plain delete otherwise.
        window->setAutoDelete(c.autoDelete);
        ASSERT_TRUE(window->create({}));
        ASSERT_EQ(m_app->getMainWindow(), window);
        if (c.autoDelete)
            window->destroy();
        else
            delete window;
        EXPECT_EQ(m_app->getMainWindow(), nullptr) << c.name;
        // A command routed before the scheduled terminate goes to the application alone.
        m_app->seen.clear();
        CommandEventData command(40000);
        EXPECT_FALSE(m_app->sendEvent(kEventCommand, &command)) << c.name;
        EXPECT_EQ(m_app->seen, std::vector<u32>{kEventCommand}) << c.name;
        // Lets scheduled work run before the next case starts.
        turn();
    }
}

TEST_F(ApplicationTest, QuitAsksTheQuestionAndAVetoKeepsTheApplication)
{
    bool allow = false;
    m_app->handler = [&](u32 id, EventData* data) {
        if (id != kEventQueryQuit)
            return false;
        // The handler's answer is what onEvent reads back as allow.
        static_cast<BoolEventData*>(data)->answer = allow;
        return true;
    };
    StandaloneWindow window;
    ASSERT_TRUE(window.create({}));
    CommandEventData quit(kCommandQuit);
    EXPECT_TRUE(m_app->sendEvent(kEventCommand, &quit));
    // The quit command reaches the application, which asks the question through a nested onEvent.
    EXPECT_EQ(m_app->seen, (std::vector<u32>{kEventCommand, kEventQueryQuit}));
    // The veto leaves the flag clear and the main window set.
    EXPECT_FALSE(m_app->isQuitting());
    EXPECT_EQ(m_app->getMainWindow(), &window);
    allow = true;
    EXPECT_TRUE(m_app->sendEvent(kEventCommand, &quit));
    EXPECT_TRUE(m_app->isQuitting());
    // An allowed quit clears the main window as well as setting the flag.
    EXPECT_EQ(m_app->getMainWindow(), nullptr);
}

TEST_F(ApplicationTest, SmallServices)
{
    EXPECT_FALSE(ApplicationInstanceSingleton::hasConflictingInstance("", ApplicationInstanceSingleton::eDefault));
    m_app->setMasterTimerTimeout(0);
    // A zero timeout reads back as 40.
    EXPECT_EQ(m_app->getMasterTimerTimeout(), 40u);
    // Handles start at 0 and go up by one.
    EXPECT_EQ(m_app->executeAfter(1ms, [] {}), 0u);
    EXPECT_EQ(m_app->executeAfter(1ms, [] {}), 1u);
    EXPECT_EQ(Application::getApplication(), m_app);
    EXPECT_EQ(m_app->getHostName(), "Standalone");
    EXPECT_EQ(m_app->run(), -1);
    EXPECT_EQ(*AppTarget::instance(), 0);
    auto* second = new TestApplication;
    // Refused because the fixture's application is attached already, so the refused one stays the
    // caller's to delete.
    EXPECT_FALSE(testModule().attachApplication(second));
    delete second;
    std::string version = "v";
    EXPECT_FALSE(testModule().getVersionInfo(version)); // the test program lies in no bundle
    // On failure the placeholder is appended to what the string held.
    EXPECT_EQ(version, "v?.??.???");
}

TEST_F(ApplicationTest, ASecondApplicationLeavesTheFirstOnesEventTimers)
{
    // A second application is built and destroyed while the first one lives.
    delete new TestApplication;
    struct Target : EventTarget {
        int ticks = 0;
        bool onEvent(u32 id, EventData*) override
        {
            if (id != kEventTimer)
                return false;
            ++ticks;
            return true;
        }
    } target;
    HEventTimer const timer = target.setEventTimer(0, 0);
    ASSERT_NE(timer, nullptr);
    runFor(40ms);
    // One tick arrives within 40 ms, and none after killEventTimer.
    EXPECT_EQ(target.ticks, 1);
    target.killEventTimer(timer);
    runFor(80ms);
    EXPECT_EQ(target.ticks, 1);
}

TEST_F(ApplicationTest, PostQuitSetsTheFlagWithoutAsking)
{
    TerminateCounter terminate;
    m_app->postQuit();
    EXPECT_TRUE(m_app->isQuitting());
    // No quit question reached the handler.
    EXPECT_TRUE(m_app->seen.empty());
    turn();
    EXPECT_EQ(terminate.count(), 1);
}

TEST_F(ApplicationTest, AnAllowedQuitSchedulesTerminateOnceAtTheNextTurn)
{
    TerminateCounter terminate;
    CommandEventData quit(kCommandQuit);
    m_app->sendEvent(kEventCommand, &quit);
    EXPECT_EQ(terminate.count(), 0); // not from inside the event
    m_app->sendEvent(kEventCommand, &quit); // the flag was set before: nothing more is scheduled
    turn();
    EXPECT_EQ(terminate.count(), 1);
}

} // namespace
}  // namespace ZV::UIA
