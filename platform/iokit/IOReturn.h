#pragma once
// IOKit return codes: the closed set that the USB layer reports. 0 is success; the USB family
// codes (0xE0004xxx) and the common codes (0xE00002xx) keep their IOKit values so that status
// texts and logs read the same on every back end.

#include <cstdint>

namespace platform::iokit {

using IOReturn = std::uint32_t;
using kern_return_t = IOReturn;

constexpr IOReturn kIOReturnSuccess = 0;
constexpr IOReturn kIOReturnError = 0xE00002BC;
constexpr IOReturn kIOReturnNoMemory = 0xE00002BD;
constexpr IOReturn kIOReturnNoDevice = 0xE00002C0;
constexpr IOReturn kIOReturnNotPrivileged = 0xE00002C1;
constexpr IOReturn kIOReturnBadArgument = 0xE00002C2;
constexpr IOReturn kIOReturnUnsupported = 0xE00002C7;
constexpr IOReturn kIOReturnIOError = 0xE00002CA;
constexpr IOReturn kIOReturnBusy = 0xE00002D5;
constexpr IOReturn kIOReturnNotAttached = 0xE00002D9;
constexpr IOReturn kIOReturnOverrun = 0xE00002E8;
constexpr IOReturn kIOReturnNotPermitted = 0xE00002E2;
constexpr IOReturn kIOReturnAborted = 0xE00002EB;
constexpr IOReturn kIOReturnNotResponding = 0xE00002ED;
constexpr IOReturn kIOReturnNotFound = 0xE00002F0;
constexpr IOReturn kIOUSBPipeStalled = 0xE000404F;
constexpr IOReturn kIOUSBTransactionTimeout = 0xE0004051;

// COM-style result of a plug-in's QueryInterface.
using HRESULT = std::int32_t;
constexpr HRESULT S_OK = 0;
constexpr HRESULT E_NOINTERFACE = static_cast<HRESULT>(0x80000004);

} // namespace platform::iokit
