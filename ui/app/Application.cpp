/*
 * Implements the base application. Events arrive through sendEvent, command-range ids are first
 * offered to the given window through onWndEvent, and the quit command becomes a quit question
 * before the flag is set. A false-to-true change of the quit flag during sendEvent, or a call to
 * postQuit, asks ImplApplication to schedule termination. Windows live in a static list shared by
 * the process; removing or destroying them also clears the current application's main-window
 * pointer.
 */
#include "ui/app/Application.h"

#include "platform/appkit/core/AppKit.h"
#include "platform/appkit/running/RunningApplications.h"
#include "ui/app/AppModule.h"
#include "ui/display/DisplayManager.h"
#include "ui/dnd/WindowingDragDropDelegate.h"
#include "ui/window/WindowBase.h"

#include <algorithm>

namespace ZV::UIA {

std::vector<Window*> Application::s_listWindows;

// The power manager's sleep and wake callbacks go to the virtual onSystemSleep and onSystemWake.
Application::Application()
    : m_powerManager([this] { onSystemSleep(); }, [this] { onSystemWake(); })
    , m_impl(std::make_unique<DETAIL::ImplApplication>(this))
{
    setDragDropDelegate(std::make_unique<WindowingDragDropDelegate>());
}

Application::~Application() = default;

void Application::setMenu(HMenuBar const& bar)
{
    m_menuBar = bar;
    // A bar without a native menu leaves the main menu as it was, but its shortcuts are still
    // added.
    if (id menu = bar.getNSMenu())
        platform::objc::send(platform::appkit::NSApp(), platform::objc::selector("setMainMenu:"), menu);
    for (auto const& [shortcut, command] : HMenu::s_mapCommandShortcuts)
        m_accelerators->add(shortcut, command);
}

Application* Application::getApplication()
{
    AppModule* module = AppModule::getCurrentModule();
    // Null when there is no current module or when its application is not an Application.
    return module ? dynamic_cast<Application*>(module->getApplication()) : nullptr;
}

bool Application::sendEvent(u32 id, EventData* data)
{
    bool const wasQuitting = m_quit;
    bool const result = onWndEvent(id, data, WndEventExtra{m_mainWindow});
    // Only the transition schedules termination, so a second quit command while already quitting
    // schedules nothing.
    if (!wasQuitting && m_quit)
        m_impl->postCommandExecuteEvent(kCommandQuit); // terminate: at the next turn
    return result;
}

bool Application::onWndEvent(u32 id, EventData* data, WndEventExtra const& extra)
{
    // The window's result decides: a command it handles never reaches the application.
    if (id >= kEventCommandFirst && id <= kEventCommandLast && extra.window && extra.window->sendEvent(id, data))
        return true;
    return onEvent(id, data);
}

bool Application::onEvent(u32 id, EventData* data)
{
    // Only the quit command is handled here; every other event returns false.
    if (id != kEventCommand || !data || static_cast<CommandEventData*>(data)->commandId != kCommandQuit)
        return false;
    // The derived application's handler sees the question and may veto.
    BoolEventData allow(true);
    // In this base class the nested call returns false at once, so allow stays true unless a
    // derived onEvent answers.
    onEvent(kEventQueryQuit, &allow);
    if (allow.answer) {
        m_mainWindow = nullptr;
        m_quit = true;
    }
    // True even after a veto, because the command was handled.
    return true;
}

bool Application::init()
{
    DisplayManager::init();
    return true;
}

void Application::deInit(bool) { DisplayManager::deInit(); }

void Application::postQuit()
{
    // No question is asked and sendEvent's transition check is not involved; terminate is
    // scheduled directly.
    m_quit = true;
    m_impl->postCommandExecuteEvent(kCommandQuit);
}

void Application::executeOnMainThread(std::function<void()> fn) { m_impl->executeOnMainThread(std::move(fn)); }

TimerHandle Application::executeAfter(std::chrono::microseconds delay, std::function<void()> fn)
{
    return m_impl->executeAfter(delay, std::move(fn));
}

void Application::cancelTimer(TimerHandle handle) { m_impl->cancelTimer(handle); }

void Application::addWindow(Window* window)
{
    // Adding the same window twice keeps one entry.
    if (std::find(s_listWindows.begin(), s_listWindows.end(), window) == s_listWindows.end())
        s_listWindows.push_back(window);
}

void Application::removeWindow(Window* window)
{
    std::erase(s_listWindows, window);
    // A window that goes away must not stay the main window: commands would reach freed memory.
    if (Application* app = getApplication(); app && app->m_mainWindow == window)
        app->m_mainWindow = nullptr;
}

void Application::destroyAllWindows()
{
    if (Application* app = getApplication())
        app->m_mainWindow = nullptr;
    while (!s_listWindows.empty()) {
        Window* window = s_listWindows.front();
        // The window leaves the list before destroy(), so the loop ends even if destroy() never
        // calls removeWindow; a window without an impl is dropped without destroy().
        s_listWindows.erase(s_listWindows.begin());
        if (window->hasImpl())
            window->destroy();
    }
}

bool ApplicationInstanceSingleton::hasConflictingInstance(std::string const& id, Mode)
{
    if (id.empty())
        return false;
    // The id is only tested for emptiness; the count uses the main bundle's identifier, and a
    // count above one is taken as a second instance.
    return platform::appkit::runningApplicationsWithBundleIdentifier(platform::appkit::mainBundleIdentifier()).size() > 1;
}

int* AppTarget::instance()
{
    static int s_target = 0;
    return &s_target;
}

} // namespace ZV::UIA
