#pragma once
// The updater's entry into the libraries: the one app module of the program. Its init starts the
// platform, UI and widget libraries, creates the update logic and the configuration that binds
// the application and the wizard to it, and attaches the application; its deInit takes all of it
// down again in reverse order, after a running download has ended.

#include "ui/app/AppModule.h"
#include "updater/VPQ7_ALL/FirmwareUpdaterConfig.h"
#include "updater/VPQ7_ALL/VPQ7UpdaterUpgradeLogic.h"

#include <cstddef>
#include <memory>
#include <string>

namespace ZV {

class VPQ7UpdaterAppModule : public UIA::AppModule {
public:
    VPQ7UpdaterAppModule() = default;
    ~VPQ7UpdaterAppModule() override;

    // False when a library does not start (reported on standard error; nothing else is
    // started) or the application's init fails.
    bool init() override;
    // Waits for a running download worker, then destroys the application, the configuration and
    // the logic and stops the libraries it started, in reverse order.
    void deInit(bool initResult) override;

    // The library that did not start, in words; empty when all started.
    std::string const& getStartFailure() const { return m_startFailure; }
    FirmwareUpdaterConfig const* getConfig() const { return m_config.get(); }
    VPQ7UpdaterUpgradeLogic* getLogic() const { return m_logic.get(); }

private:
    bool startLibraries();
    void stopLibraries();

    std::unique_ptr<VPQ7UpdaterUpgradeLogic> m_logic;
    std::unique_ptr<FirmwareUpdaterConfig> m_config;
    bool m_librariesStarted = false;
    std::string m_startFailure;
    // Where this module's style-sheet message sink sits in the widget library's list.
    std::size_t m_logSinkIndex = 0;
    bool m_logSinkAdded = false;
};

// The program's one module, made current during static initialisation.
extern VPQ7UpdaterAppModule theModule;

} // namespace ZV
