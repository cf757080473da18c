#pragma once
// Every fixed text of the updater and the eight callbacks that bind the application and the
// wizard to the update logic. Owned by the app module; the application keeps a pointer to it and
// the wizard copies texts 1 to 12 and callbacks 15 to 19.

#include "usb/device/USBDeviceInfo.h"

#include <atomic>
#include <cstdint>
#include <string>

#include <boost/function.hpp>

namespace ZV {

namespace UIA {
class StandaloneWindow;
}
namespace ZWL {
template <class WindowBase>
class Window;
}

class FirmwareUpdaterConfig {
public:
    using tConnect = boost::function<bool()>;
    using tPerformUpdate = boost::function<bool(std::atomic<std::int32_t>&)>;
    using tGetDeviceInfo = boost::function<void(ZHL2::USBDeviceInfo&, std::string&, std::string&, bool&)>;
    using tCreateDebugWindow = boost::function<void(ZWL::Window<UIA::StandaloneWindow>*)>;
    using tCloseRequest = boost::function<void()>;

    // The window title becomes a copy of the application name; the version becomes the bundle's
    // short version when the current module has one.
    FirmwareUpdaterConfig(std::string productName, std::string productCode, std::string productCode2,
                          std::string applicationName, std::string title, std::string notice, std::string version,
                          std::string contributor1, std::string contributor2, std::string contributor3,
                          std::string contributor4, std::string contributor5, std::string singleInstanceId,
                          tConnect connectInNormalMode, tConnect resetIntoUpdateMode, tConnect connectInUpdateMode,
                          tPerformUpdate performUpdate, tGetDeviceInfo getDeviceInfo, tConnect isUpdateRunning,
                          tCreateDebugWindow createDebugWindow, tCloseRequest applicationCloseRequest);

    std::string m_productName;
    std::string m_productCode;
    std::string m_productCode2;
    std::string m_applicationName;
    std::string m_title;
    std::string m_notice;
    std::string m_version;
    std::string m_contributor1;
    std::string m_contributor2;
    std::string m_contributor3;
    std::string m_contributor4;
    std::string m_contributor5;
    std::string m_windowTitle;
    std::string m_singleInstanceId;

    tConnect m_connectInNormalMode;
    tConnect m_resetIntoUpdateMode;
    tConnect m_connectInUpdateMode;
    tPerformUpdate m_performUpdate;
    tGetDeviceInfo m_getDeviceInfo;
    tConnect m_isUpdateRunning;
    tCreateDebugWindow m_createDebugWindow;
    tCloseRequest m_applicationCloseRequest;
};

} // namespace ZV
