#include "updater/VPQ7_ALL/VPQ7UpdaterAppModule.h"

#include "gp/filetypes/FileTypeMacMagic.h"
#include "gp/src/Common/Init_GP.h"
#include "ui/app/Lib.h"
#include "updater/wizard_gui_ALL/FirmwareUpdaterApp.h"
#include "zwl/Core/Lib.h"
#include "zwl/style/StyleSheetErrorsLogSource.h"

#include <cstdio>

namespace ZV {

VPQ7UpdaterAppModule theModule;

namespace {

constexpr char const* kTitle = "VIREO PILOTA Q7 UPDATER";
constexpr char const* kApplicationName = "VPQ7 Updater";
// The product code, "Updater-" and the program's own GUID.
constexpr char const* kSingleInstanceId = "VPQ7Updater-6F3A1C52-9B84-4D2E-A7C1-3E5B90D4F28A";

void reportStartFailure(char const* library)
{
    std::fprintf(stderr, "%s cannot start: the %s did not start. The program ends.\n", kApplicationName, library);
}

} // namespace

VPQ7UpdaterAppModule::~VPQ7UpdaterAppModule()
{
    m_config.reset();
    m_logic.reset();
}

bool VPQ7UpdaterAppModule::startLibraries()
{
    // A library that does not start ends the start-up here, with the ones before it stopped
    // again, rather than leaving a half-started window.
    if (!GP::Lib::init(GP::FileTypeMacMagic("VQ7P"), kTitle)) {
        m_startFailure = "platform library";
    } else if (!UIA::Lib::init()) {
        GP::Lib::deInit();
        m_startFailure = "user-interface library";
    } else if (!ZWL::Lib::init()) {
        UIA::Lib::deInit();
        GP::Lib::deInit();
        m_startFailure = "widget library";
    }
    if (!m_startFailure.empty()) {
        reportStartFailure(m_startFailure.c_str());
        return false;
    }
    ZWL::Lib::setSearchSkinDirectory(true);
    m_librariesStarted = true;
    // Style-sheet errors and missing skin files go to standard error, where a user who starts the
    // program from a terminal sees why the window looks as it does.
    m_logSinkIndex = ZWL::StyleSheetErrorsLogSource::m_logSinks.size();
    ZWL::StyleSheetErrorsLogSource::m_logSinks.push_back(
        [](std::string const& message) { std::fprintf(stderr, "%s: %s\n", kApplicationName, message.c_str()); });
    m_logSinkAdded = true;
    return true;
}

void VPQ7UpdaterAppModule::stopLibraries()
{
    if (m_logSinkAdded) {
        auto& sinks = ZWL::StyleSheetErrorsLogSource::m_logSinks;
        if (m_logSinkIndex < sinks.size())
            sinks.erase(sinks.begin() + static_cast<std::ptrdiff_t>(m_logSinkIndex));
        m_logSinkAdded = false;
    }
    if (!m_librariesStarted)
        return;
    ZWL::Lib::deInit();
    UIA::Lib::deInit();
    GP::Lib::deInit();
    m_librariesStarted = false;
}

bool VPQ7UpdaterAppModule::init()
{
    m_startFailure.clear();
    if (!startLibraries())
        return false;

    m_logic = std::make_unique<VPQ7UpdaterUpgradeLogic>();
    VPQ7UpdaterUpgradeLogic* logic = m_logic.get();
    m_config = std::make_unique<FirmwareUpdaterConfig>(
        "Vireo Pilota Q7", "VPQ7", "VPQ7", kApplicationName, kTitle, "\xC2\xA9 2026 Zavel. All rights reserved.",
        "1.4.0 (R286)", "Writes the carried firmware over USB DFU 1.1.",
        "Built on Boost, fmt, FreeType, Anti-Grain Geometry, libpng,",
        "libjpeg, Little CMS, utf8proc and zlib.", "Liberation Sans, under the SIL Open Font License 1.1.", "",
        kSingleInstanceId, [logic] { return logic->connectInNormalMode(); },
        [logic] { return logic->resetIntoUpdateMode(); }, [logic] { return logic->connectInUpdateMode(); },
        [logic](std::atomic<std::int32_t>& result) { return logic->performUpdate(result); },
        [logic](ZHL2::USBDeviceInfo& info, std::string& installed, std::string& newest, bool& updateAvailable) {
            logic->getDeviceInfo(info, installed, newest, updateAvailable);
        },
        [logic] { return logic->isUpdateRunning(); },
        [logic](ZWL::Window<UIA::StandaloneWindow>* window) { logic->createDebugWindow(window); },
        [logic] { logic->applicationCloseRequest(); });

    return attachApplication(new FirmwareUpdaterApp(*m_config));
}

void VPQ7UpdaterAppModule::deInit(bool initResult)
{
    // The logic, its device and the wizard's result integer must outlive the download worker.
    if (m_logic) {
        while (m_logic->isUpdateRunning()) {
        }
    }
    destroyApplication();
    m_config.reset();
    m_logic.reset();
    stopLibraries();
}

} // namespace ZV
