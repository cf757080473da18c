#pragma once
// A found device as the system names it: its IOKit service. A plain value that holds no
// reference on the service.

namespace ZV::ZHL2 {

struct USBDeviceOSHandle {
    unsigned m_service = 0;
};

} // namespace ZV::ZHL2
