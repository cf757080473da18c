#pragma once
// The base of the program's application object: the master timer, the power manager, the
// deferred calls, the main window and the quit flag. Commands (1200-1299) go to the main window
// first; the command 'quit' becomes the quit question 10002, which a derived application may
// veto. Main thread, except the deferred-call services.

#include "ui/app/IApplication.h"
#include "ui/event/EventTarget.h"
#include "ui/menu/AcceleratorManager.h"
#include "ui/menu/HMenu.h"
#include "ui/power/PowerManager.h"
#include "ui/timer/EventTimerManager.h"

#include <memory>
#include <string>
#include <vector>

namespace ZV::UIA {

class Window;

class Application : public EventTarget, public IApplication {
public:
    // The window that window-level commands go to.
    struct WndEventExtra {
        Window* window = nullptr;
    };

    Application();
    ~Application() override;

    bool sendEvent(u32 id, EventData* data) override;
    bool onEvent(u32 id, EventData* data) override;

    bool init() override;
    void deInit(bool initResult) override;
    void postQuit() override;
    void executeOnMainThread(std::function<void()> fn) override;
    virtual std::string getHostName() const { return "Standalone"; }
    virtual int getHostVersion() const { return 0; }
    virtual std::string getHostVersionString() const { return {}; }
    std::uint32_t getMasterTimerTimeout() const override { return m_timerManager.getMasterTimerTimeout(); }
    void setMasterTimerTimeout(std::uint32_t t) override { m_timerManager.setMasterTimerTimeout(t); }
    TimerHandle executeAfter(std::chrono::microseconds delay, std::function<void()> fn) override;
    void cancelTimer(TimerHandle handle) override;
    virtual bool onWndEvent(u32 id, EventData* data, WndEventExtra const& extra);
    virtual void onSystemSleep() {}
    virtual void onSystemWake() {}
    void setModuleOwner(AppModule* module) override { m_moduleOwner = module; }
    // The main loop is Cocoa's.
    int run() override { return -1; }

    static Application* getApplication();
    // Installs the bar's native menu as the main menu and adds the menus' shortcuts
    // (HMenu::s_mapCommandShortcuts) to the accelerator table.
    void setMenu(HMenuBar const& bar);
    AcceleratorManagerImplMap& getAcceleratorManager() { return *m_accelerators; }
    void setApplicationTitle(char const* title) { m_title = title ? title : ""; }
    std::string const& getApplicationTitle() const { return m_title; }
    bool sendWndEvent(u32 id, EventData* data, WndEventExtra const& extra) { return onWndEvent(id, data, extra); }

    Window* getMainWindow() const { return m_mainWindow; }
    void setMainWindow(Window* window) { m_mainWindow = window; }
    bool isQuitting() const { return m_quit; }
    AppModule* getModuleOwner() const { return m_moduleOwner; }

    static void addWindow(Window* window);
    // Removes the window from the list; a removed window is no longer the main window.
    static void removeWindow(Window* window);
    static void destroyAllWindows();
    static std::vector<Window*> const& getWindows() { return s_listWindows; }

private:
    // Declared in the reverse of the destruction order: the deferred calls go first.
    std::string m_title;
    AppModule* m_moduleOwner = nullptr;
    Window* m_mainWindow = nullptr;
    bool m_quit = false;
    PowerManager m_powerManager;
    HMenuBar m_menuBar;
    std::unique_ptr<AcceleratorManagerImplMap> m_accelerators = std::make_unique<AcceleratorManagerImplMap>();
    EventTimerManager m_timerManager;
    std::unique_ptr<DETAIL::ImplApplication> m_impl;

    static std::vector<Window*> s_listWindows;
};

// The single-instance test.
class ApplicationInstanceSingleton {
public:
    enum Mode { eDefault = 0 };
    // False for an empty id; else true when more than one running application has the main
    // bundle's identifier.
    static bool hasConflictingInstance(std::string const& id, Mode mode);
};

// The application's target type: an int that stays 0 in this system.
class AppTarget {
public:
    static int* instance();
};

} // namespace ZV::UIA
