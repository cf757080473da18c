/*
 * Turns a negative libusb result into an IOKit return code through one switch. Before returning,
 * it writes the operation, libusb's name for the error, the raw value and the chosen code to
 * standard error.
 */
#include "platform/iokit/usbfs/ErrorMap.h"

#include <cstdio>
#include <libusb.h>

namespace platform::iokit::usbfs {

IOReturn mapError(int libusbError, char const* operation)
{
    // Any value the switch does not list, LIBUSB_ERROR_OTHER among them, stays kIOReturnError.
    IOReturn code = kIOReturnError;
    switch (libusbError) {
    case LIBUSB_ERROR_IO: code = kIOReturnIOError; break;
    case LIBUSB_ERROR_INVALID_PARAM: code = kIOReturnBadArgument; break;
    case LIBUSB_ERROR_ACCESS: code = kIOReturnNotPrivileged; break;
    case LIBUSB_ERROR_NO_DEVICE: code = kIOReturnNoDevice; break;
    case LIBUSB_ERROR_NOT_FOUND: code = kIOReturnNotFound; break;
    case LIBUSB_ERROR_BUSY: code = kIOReturnBusy; break;
    case LIBUSB_ERROR_TIMEOUT: code = kIOUSBTransactionTimeout; break;
    case LIBUSB_ERROR_OVERFLOW: code = kIOReturnOverrun; break;
    case LIBUSB_ERROR_PIPE: code = kIOUSBPipeStalled; break;
    case LIBUSB_ERROR_INTERRUPTED: code = kIOReturnAborted; break;
    case LIBUSB_ERROR_NO_MEM: code = kIOReturnNoMemory; break;
    case LIBUSB_ERROR_NOT_SUPPORTED: code = kIOReturnUnsupported; break;
    default: break;
    }
    // Logged on every call, mapped or not, so each failure leaves exactly one line with its raw
    // cause.
    std::fprintf(stderr, "usbfs: %s failed: %s (%d) -> 0x%08x\n", operation, libusb_error_name(libusbError),
                 libusbError, code);
    return code;
}

} // namespace platform::iokit::usbfs
