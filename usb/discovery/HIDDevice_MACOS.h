#pragma once
// HID devices' identity from the IOKit registry, kept in a process-wide cache whose entry goes
// when the service terminates.

#include "usb/device/USBDeviceInfo.h"

#include <map>
#include <mutex>

namespace ZV::ZHL2 {

class HIDDevice {
public:
    class OSImpl {
    public:
        // Ids, release number and texts of a HID service (the flag is ignored: texts are always
        // read). A cached service is not read again. False when the registry has no properties
        // for it. Missing keys leave their fields of info as they were. Any thread.
        static bool getHIDDeviceInfo(unsigned service, USBDeviceInfo& info, bool withStrings);
        // Forgets a service (it has terminated).
        static void forget(unsigned service);

    private:
        static std::map<unsigned, USBDeviceInfo> s_mapHIDDeviceInfos;
        static std::mutex s_csHIDDeviceInfos;
    };
};

} // namespace ZV::ZHL2
