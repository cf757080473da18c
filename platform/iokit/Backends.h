#pragma once
// The bus back end of the process, chosen once, on first use, in one place (Backends.cpp).
//
// Order of preference: usbfs (real devices through libusb), then the simulated bus. The
// simulated bus only runs when chosen by name; usbfs always accepts and, on a machine without
// usbfs, lists no devices. The environment variable ZV_USB_BUS ("usbfs" or "sim") chooses a
// back end by name; an unknown name is reported on standard error and the list is used. Test
// programs and tools choose by name with chooseBus, which leaves the environment alone (so
// programs they start do not inherit the choice).

#include "platform/iokit/Backend.h"

namespace platform::iokit {

constexpr char const* kBusVariable = "ZV_USB_BUS";

// Names the back end the first use of the bus takes, in place of ZV_USB_BUS; true when it is
// one of the list. Only before the first use (later calls change nothing and return false).
// Any thread.
bool chooseBus(char const* name);

// The chosen bus (or the one a ScopedBus put in its place). Any thread; the first call chooses
// and may block for the back end's set-up.
backend::Bus& currentBus();
// Its name as in ZV_USB_BUS.
char const* currentBusName();

// Tests only: while the guard lives, the core lists and drives `bus` in place of the chosen
// one, for example the real usbfs back end over emulated devices in a test program that chose
// the simulated bus. Services of the other bus terminate at the next listing. Changes are
// watched on the bus that is current when a matching notification is registered while none
// lasts, until the last one ends; a guard made in between does not move the watch. The caller
// keeps the bus alive; guards nest.
class ScopedBus {
public:
    explicit ScopedBus(backend::Bus& bus);
    ~ScopedBus();
    ScopedBus(ScopedBus const&) = delete;
    ScopedBus& operator=(ScopedBus const&) = delete;

private:
    backend::Bus* m_previous;
};

} // namespace platform::iokit
