#pragma once
// The updater's application object: starts the user interface (title, single-instance check,
// style sheet, Help menu, the wizard and its 627 by 335 window) and answers the application
// events of the updater: the question before quitting while an update runs, the two Help
// commands and About. Everything else is the base application's. Main thread only.

#include "updater/VPQ7_ALL/FirmwareUpdaterConfig.h"
#include "zwl/app/App.h"

#include <boost/function.hpp>

namespace ZV {

class FirmwareUpdaterApp : public ZWL::App {
public:
    // Help menu commands.
    enum : int { kCommandKnowledgeBase = 40000, kCommandHomePage = 40001 };
    // The About command of the application menu.
    static constexpr int kCommandAbout = 0x61626F75; // 'abou'

    // The configuration is the app module's and outlives the application.
    explicit FirmwareUpdaterApp(FirmwareUpdaterConfig const& config);
    // Releases the application's share of the wizard first.
    ~FirmwareUpdaterApp() override;

    // False when the base start fails or another instance of the program runs; no message box
    // then (a second instance says why on standard error).
    bool init() override;
    void deInit(bool initResult) override;
    bool onEvent(UIA::u32 id, UIA::EventData* data) override;

private:
    boost::function<void()> m_aboutCallback;
    FirmwareUpdaterConfig const* m_config;
};

} // namespace ZV
