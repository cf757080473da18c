#pragma once
// libusb's errors as IOKit return codes, mapped where they arrive.

#include "platform/iokit/IOReturn.h"

namespace platform::iokit::usbfs {

// The IOKit code for a negative libusb result. Logs the raw libusb value with the operation
// to standard error, so the original cause is never lost behind the mapping.
IOReturn mapError(int libusbError, char const* operation);

} // namespace platform::iokit::usbfs
