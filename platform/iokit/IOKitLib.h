#pragma once
// The IOKit functions that the USB hardware layer calls, on Linux. Service ids, references,
// iterators and connections are kept by the core (core/); a bus back end chosen once per
// process (usbfs/ for real devices, sim/ for the simulated bus, see Backends.h) lists what is
// attached and moves the bytes.
//
// All functions may be called from any thread. None throws. Services are numbered from 1 and a
// number is never given to another service within the process.
//
// Matching notifications: a registration hands back an iterator over what matches at that
// moment; while it lasts, later arrivals and departures are added to its iterator and its
// callback runs from the run loop that the port's run-loop source was added to, on that loop's
// thread and in that mode.

#include "platform/foundation/collections/CFDictionary.h"
#include "platform/foundation/runloop/CFRunLoop.h"
#include "platform/iokit/IOReturn.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

namespace platform::iokit {

using io_object_t = std::uint32_t;
using io_service_t = io_object_t;
using io_registry_entry_t = io_object_t;
using io_iterator_t = io_object_t;
using io_connect_t = io_object_t;
using mach_port_t = std::uint32_t;
using natural_t = std::uint32_t;
using task_port_t = mach_port_t;
constexpr mach_port_t MACH_PORT_NULL = 0;
constexpr io_object_t IO_OBJECT_NULL = 0;

// ---- ports ------------------------------------------------------------------------------
// The master port: always available. The caller releases it with mach_port_deallocate.
kern_return_t IOMasterPort(mach_port_t bootstrap, mach_port_t* masterPort);
kern_return_t mach_port_deallocate(task_port_t task, mach_port_t port);
task_port_t mach_task_self();

// ---- objects ----------------------------------------------------------------------------
// Takes one more reference on a service. kIOReturnBadArgument for anything else.
kern_return_t IOObjectRetain(io_object_t object);
// Drops one reference on a service, or destroys an iterator (with the references it still
// holds). kIOReturnBadArgument for an unknown object; 0 is accepted and ignored.
kern_return_t IOObjectRelease(io_object_t object);
// The next service of an iterator, with one reference that the caller owns; 0 at the end.
io_object_t IOIteratorNext(io_iterator_t iterator);

// ---- matching ---------------------------------------------------------------------------
// A matching dictionary: "IOProviderClass" names the registry class, every further key a
// property that the service must carry with an equal CFNumber (a key with another kind of value
// matches nothing). Null for a null or empty class name; owned by the caller.
using platform::foundation::CFMutableDictionaryRef;
constexpr char const* kIOProviderClassKey = "IOProviderClass";
CFMutableDictionaryRef IOServiceMatching(char const* className);

// One kind of notification port serves matching notifications and system power notices
// (power/SystemPower.h); it is defined in core/NotificationPort.h.
struct IONotificationPort;
using IONotificationPortRef = IONotificationPort*;
using IOServiceMatchingCallback = void (*)(void* refcon, io_iterator_t iterator);
using IOServiceInterestCallback = void (*)(void* refcon, io_service_t service, natural_t messageType,
                                           void* messageArgument);
constexpr char const* kIOFirstMatchNotification = "IOServiceFirstMatch";
constexpr char const* kIOTerminatedNotification = "IOServiceTerminate";

// Null without a master port. Destroyed with IONotificationPortDestroy.
IONotificationPortRef IONotificationPortCreate(mach_port_t masterPort);
// Frees the port and ends the matching notifications and a system power registration still
// made through it; null is ignored.
void IONotificationPortDestroy(IONotificationPortRef port);
// The port's run-loop source, owned by the port; null for a null port.
platform::foundation::CFRunLoopSourceRef IONotificationPortGetRunLoopSource(IONotificationPortRef port);

// Registers for first matches or terminations and consumes one reference of matching (also
// when it fails). The bus is listed at once; a first-match iterator yields every matching
// service attached now, a termination iterator yields nothing (it only arms). From then on the
// bus is watched: each service that attaches (first match) or terminates (termination) and
// matches is added to the iterator with one reference, and the callback runs with the refcon
// and the iterator from the run loop the port's source is in (a port outside any run loop only
// fills the iterator). Arrivals and departures are found by listings of the bus: any thread's
// registration of first matches lists it, and so does the bus watch (core/Registry.h). The registration ends when its iterator is released or
// its port destroyed; no callback runs after that. Fails with kIOReturnBadArgument for a null
// port or dictionary or an unknown notification type.
kern_return_t IOServiceAddMatchingNotification(IONotificationPortRef port, char const* notificationType,
                                               CFMutableDictionaryRef matching, IOServiceMatchingCallback callback,
                                               void* refcon, io_iterator_t* notification);

// ---- the registry ------------------------------------------------------------------------
// A new dictionary (owned by the caller) of the service's registry properties: numbers as
// CFNumbers, texts as CFStrings. kIOReturnNoDevice for a service that is unknown or has gone.
// Does not block.
using IOOptionBits = std::uint32_t;
kern_return_t IORegistryEntryCreateCFProperties(io_registry_entry_t entry, CFMutableDictionaryRef* properties,
                                                platform::foundation::CFAllocatorRef allocator, IOOptionBits options);

// ---- user clients ------------------------------------------------------------------------
// Opens the user client of a service whose driver offers one (the legacy audio driver's
// devices). kIOReturnNoDevice for a service that has gone, kIOReturnUnsupported for a service
// without a user client. The caller closes the connection with IOServiceClose.
kern_return_t IOServiceOpen(io_service_t service, task_port_t owningTask, std::uint32_t type, io_connect_t* connect);
kern_return_t IOServiceClose(io_connect_t connect);
// Calls a method of an open connection. Only the structure output is supported; scalar
// arguments and structure input must be absent (null and 0). Blocks for the call.
kern_return_t IOConnectCallMethod(io_connect_t connection, std::uint32_t selector, std::uint64_t const* input,
                                  std::uint32_t inputCnt, void const* inputStruct, std::size_t inputStructCnt,
                                  std::uint64_t* output, std::uint32_t* outputCnt, void* outputStruct,
                                  std::size_t* outputStructCnt);

// ---- accounting -------------------------------------------------------------------------
// The objects that callers hold now: service references, iterators, connections, master and
// notification ports, plug-ins and device interfaces. Tests compare it before and after a run
// to prove that nothing leaks.
std::size_t IOKitOutstandingObjects();

} // namespace platform::iokit
