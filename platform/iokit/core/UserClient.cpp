/*
 * Exposes registry user clients through IOKit's connection calls. IOServiceOpen turns an attached
 * node's user client into a connection handle, and IOServiceClose releases the handle.
 * IOConnectCallMethod looks the handle up and forwards one selector to its client. Only the
 * struct-output form of a method call is carried.
 */
#include "platform/iokit/IOKitLib.h"
#include "platform/iokit/core/Registry.h"

namespace platform::iokit {

kern_return_t IOServiceOpen(io_service_t service, task_port_t, std::uint32_t, io_connect_t* connect)
{
    if (!connect)
        return kIOReturnBadArgument;
    auto node = core::Registry::instance().attachedNode(service);
    if (!node)
        return kIOReturnNoDevice;
    if (!node->userClient)
        return kIOReturnUnsupported;
    *connect = core::Registry::instance().openConnection(node->userClient);
    return kIOReturnSuccess;
}

kern_return_t IOServiceClose(io_connect_t connect) { return core::Registry::instance().closeConnection(connect); }

kern_return_t IOConnectCallMethod(io_connect_t connection, std::uint32_t selector, std::uint64_t const* input,
                                  std::uint32_t inputCnt, void const* inputStruct, std::size_t inputStructCnt,
                                  std::uint64_t* output, std::uint32_t* outputCnt, void* outputStruct,
                                  std::size_t* outputStructCnt)
{
    // Any scalar or struct input is refused as unsupported, and so is a nonzero scalar output
    // count; only a struct output buffer goes through.
    if (input || inputCnt || inputStruct || inputStructCnt || output || (outputCnt && *outputCnt))
        return kIOReturnUnsupported;
    if (!outputStruct || !outputStructCnt)
        return kIOReturnBadArgument;
    auto client = core::Registry::instance().connection(connection);
    if (!client)
        return kIOReturnBadArgument;
    // The count is passed by reference, so the client's callMethod can change the size the caller
    // sees.
    return client->callMethod(selector, outputStruct, *outputStructCnt);
}

} // namespace platform::iokit
