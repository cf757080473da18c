/*
 * Reads the identity of a device served by the legacy driver by opening a user-client connection
 * to its service and asking the driver for one fixed record. getDeviceInfoForOSHandle obtains a
 * master port, opens the connection, and hands it to OSImpl::getQuorvUSBDeviceInfo. It then copies
 * the ids, the release number and, if asked, the three texts into the caller's info. Both the
 * connection and the port are released before it returns. The record call is repeated while the
 * driver reports version 0, with waits of 100, 200 and 300 ms between tries.
 */
#include "usb/discovery/FX2Device_MACOS.h"

#include "platform/darwin/Clock.h"
#include "platform/iokit/IOKitLib.h"
#include "usb/trace/Logging.h"

#include <cstring>

namespace ZV::ZHL2 {

namespace iokit = platform::iokit;

namespace {

constexpr std::uint32_t kGetDeviceInfo = 3;
constexpr char const* kCategory = "FX2Device";

// A text field up to its first zero byte, never beyond the field.
template <std::size_t N> std::string textOf(char const (&field)[N])
{
    // Bounded by N, so a field with no zero byte yields all N characters; a full 33-byte serial
    // gives 33 characters, not a read past the field.
    return std::string(field, ::strnlen(field, N));
}

} // namespace

bool FX2Device::getDeviceInfoForOSHandle(USBDeviceOSHandle const& handle, USBDeviceInfo& info, bool withStrings)
{
    iokit::mach_port_t masterPort = 0;
    if (iokit::IOMasterPort(iokit::MACH_PORT_NULL, &masterPort) != iokit::kIOReturnSuccess)
        return false;
    iokit::io_connect_t connection = 0;
    bool result = false;
    if (iokit::IOServiceOpen(handle.m_service, iokit::mach_task_self(), 0, &connection) == iokit::kIOReturnSuccess) {
        QuorvUSBDeviceInfo record{};
        // The record is zeroed first, so any field the driver does not fill reads as 0 or as empty
        // text.
        if (connection && OSImpl::getQuorvUSBDeviceInfo(connection, record)) {
            info.m_vendorId = record.m_vendorId;
            info.m_productId = record.m_productId;
            // This can be 0 when the driver never filled the record, because the retry loop still
            // reports success after giving up.
            info.m_releaseNumber = record.m_version;
            if (withStrings) {
                info.m_manufacturer = textOf(record.m_manufacturer);
                info.m_product = textOf(record.m_productName);
                info.m_serialNumber = textOf(record.m_serialNumber);
            }
            result = true;
        }
        // Runs whether or not the read succeeded, so a failed read still closes the connection.
        iokit::IOServiceClose(connection);
    }
    // Reached on every path after IOMasterPort succeeded, so the port is released once.
    iokit::mach_port_deallocate(iokit::mach_task_self(), masterPort);
    return result;
}

bool FX2Device::OSImpl::getQuorvUSBDeviceInfo(unsigned connection, QuorvUSBDeviceInfo& record)
{
    static constexpr int kWaitsMs[] = {100, 200, 300};
    for (int call = 0;; ++call) {
        // Cleared before each call, so a nonzero version can only come from this call's answer.
        record.m_version = 0;
        // Reset each time because the call overwrites size with the length of the output it wrote.
        std::size_t size = sizeof record;
        iokit::kern_return_t const result = iokit::IOConnectCallMethod(connection, kGetDeviceInfo, nullptr, 0, nullptr,
                                                                       0, nullptr, nullptr, &record, &size);
        if (result != iokit::kIOReturnSuccess) {
            ZHL2_TRACE(1, kCategory, "%s: IOConnectCallMethod(GetDeviceInfo) failed with 0x%x\n", result);
            return false;
        }
        if (record.m_version != 0)
            return true;
        // Calls 0, 1 and 2 are followed by waits totalling 600 ms; the fourth zero answer ends the
        // loop with true and version 0.
        if (call == 3) {
            ZHL2_TRACE(1, kCategory, "%s: IOConnectCallMethod(GetDeviceInfo) timed out %d times -> gave up\n", 3);
            return true;
        }
        ZHL2_TRACE(1, kCategory, "%s: IOConnectCallMethod(GetDeviceInfo) timed out -> sleeping for %d ms\n",
                   kWaitsMs[call]);
        platform::darwin::sleepFor(std::chrono::milliseconds(kWaitsMs[call]));
    }
}

} // namespace ZV::ZHL2
