/*
 * Moves each text and callback given to the constructor into the config's fields, then derives two
 * values: the window title from the application name, and the version from the current module when
 * it can report one.
 */
#include "updater/VPQ7_ALL/FirmwareUpdaterConfig.h"

#include "ui/app/AppModule.h"

#include <utility>

namespace ZV {

// Every argument arrives by value and is moved into its field; m_windowTitle is absent from the
// list and stays empty until the body sets it.
FirmwareUpdaterConfig::FirmwareUpdaterConfig(
    std::string productName, std::string productCode, std::string productCode2, std::string applicationName,
    std::string title, std::string notice, std::string version, std::string contributor1, std::string contributor2,
    std::string contributor3, std::string contributor4, std::string contributor5, std::string singleInstanceId,
    tConnect connectInNormalMode, tConnect resetIntoUpdateMode, tConnect connectInUpdateMode,
    tPerformUpdate performUpdate, tGetDeviceInfo getDeviceInfo, tConnect isUpdateRunning,
    tCreateDebugWindow createDebugWindow, tCloseRequest applicationCloseRequest)
    : m_productName(std::move(productName)), m_productCode(std::move(productCode)),
      m_productCode2(std::move(productCode2)), m_applicationName(std::move(applicationName)),
      m_title(std::move(title)), m_notice(std::move(notice)), m_version(std::move(version)),
      m_contributor1(std::move(contributor1)), m_contributor2(std::move(contributor2)),
      m_contributor3(std::move(contributor3)), m_contributor4(std::move(contributor4)),
      m_contributor5(std::move(contributor5)), m_singleInstanceId(std::move(singleInstanceId)),
      m_connectInNormalMode(std::move(connectInNormalMode)), m_resetIntoUpdateMode(std::move(resetIntoUpdateMode)),
      m_connectInUpdateMode(std::move(connectInUpdateMode)), m_performUpdate(std::move(performUpdate)),
      m_getDeviceInfo(std::move(getDeviceInfo)), m_isUpdateRunning(std::move(isUpdateRunning)),
      m_createDebugWindow(std::move(createDebugWindow)), m_applicationCloseRequest(std::move(applicationCloseRequest))
{
    // Reads the member, not the parameter, because applicationName was moved from above and may be
    // empty.
    m_windowTitle = m_applicationName;
    // A null module skips the lookup and keeps the version argument.
    UIA::AppModule const* module = UIA::AppModule::getCurrentModule();
    std::string bundleVersion;
    // Only a successful lookup overrides it; otherwise the passed text, such as "1.4.0 (R286)",
    // stays.
    if (module && module->getVersionInfo(bundleVersion))
        m_version = bundleVersion;
}

} // namespace ZV
