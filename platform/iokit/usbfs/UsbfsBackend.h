#pragma once
// The real bus: Linux usbfs through libusb-1.0. Lists every USB device the kernel knows as an
// "IOUSBDevice" entry and drives its default pipe with synchronous control transfers, each with
// a finite time-out. HID and legacy-driver entries have no equivalent here and are not listed.
// Without usbfs (libusb cannot start) the bus lists no devices. Arrivals and departures come
// from a udev monitor whose socket the main run loop reads.

#include "platform/iokit/Backend.h"

namespace platform::iokit::usbfs {

// Never declines.
std::unique_ptr<backend::Bus> makeBus(bool chosenByName);

} // namespace platform::iokit::usbfs
