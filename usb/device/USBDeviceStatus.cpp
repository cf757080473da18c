/*
 * Maps a status to a constant text through one switch. It covers success, the not-connected code
 * this class defines, IOKit's common return codes, the USB family's codes and -1. Any other value
 * falls to the default, so the result is never null and needs no freeing.
 */
#include "usb/device/USBDevice.h"

namespace ZV::ZHL2 {

char const* USBDevice::statusAsString(Status status)
{
    // Statuses are compared as unsigned 32-bit values, so each case is a whole code; there is no
    // range or mask matching.
    switch (status) {
    case 0x00000000u:
        return "success";
    // Equal to kStatusNotConnected, which controlTransfer returns when there is no device
    // interface.
    case 0x0BADBABEu:
        return "device not connected";
    // The 0xE00002xx codes are IOKit's common return codes, each with the text its name suggests.
    case 0xE0000001u:
        return "kIOReturnInvalid: should never be seen";
    case 0xE00002BCu:
        return "general error";
    case 0xE00002BDu:
        return "can't allocate memory";
    case 0xE00002BEu:
        return "resource shortage";
    case 0xE00002BFu:
        return "error during IPC";
    case 0xE00002C0u:
        return "no such device";
    case 0xE00002C1u:
        return "privilege violation";
    case 0xE00002C2u:
        return "invalid argument";
    case 0xE00002C3u:
        return "device read locked";
    case 0xE00002C4u:
        return "device write locked";
    case 0xE00002C5u:
        return "exclusive access and device already open";
    case 0xE00002C6u:
        return "sent/received messages";
    case 0xE00002C7u:
        return "unsupported function";
    case 0xE00002C8u:
        return "misc. VM failure";
    case 0xE00002C9u:
        return "internal error";
    case 0xE00002CAu:
        return "General I/O error";
    // 0xE00002CB has no case of its own, so it maps to unknown.
    case 0xE00002CCu:
        return "can't acquire lock";
    case 0xE00002CDu:
        return "device not open";
    case 0xE00002CEu:
        return "read not supported";
    case 0xE00002CFu:
        return "write not supported";
    case 0xE00002D0u:
        return "alignment error";
    case 0xE00002D1u:
        return "Media Error";
    case 0xE00002D2u:
        return "device(s) still open";
    case 0xE00002D3u:
        return "rld failure";
    case 0xE00002D4u:
        return "DMA failure";
    case 0xE00002D5u:
        return "Device Busy";
    case 0xE00002D6u:
        return "I/O Timeout";
    case 0xE00002D7u:
        return "device offline";
    case 0xE00002D8u:
        return "not ready";
    case 0xE00002D9u:
        return "device not attached";
    case 0xE00002DAu:
        return "no DMA channels left";
    case 0xE00002DBu:
        return "no space for data";
    // 0xE00002DC has no case either and likewise maps to unknown.
    case 0xE00002DDu:
        return "port already exists";
    case 0xE00002DEu:
        return "can't wire down";
    case 0xE00002DFu:
        return "no interrupt attached";
    case 0xE00002E0u:
        return "no DMA frames enqueued";
    case 0xE00002E1u:
        return "oversized msg received on interrupt port";
    case 0xE00002E2u:
        return "not permitted";
    case 0xE00002E3u:
        return "no power to device";
    case 0xE00002E4u:
        return "media not present";
    case 0xE00002E5u:
        return "media not formatted";
    case 0xE00002E6u:
        return "no such mode";
    case 0xE00002E7u:
        return "data underrun";
    case 0xE00002E8u:
        return "data overrun";
    case 0xE00002E9u:
        return "the device is not working properly";
    case 0xE00002EAu:
        return "a completion routine is required";
    case 0xE00002EBu:
        return "operation aborted";
    case 0xE00002ECu:
        return "bus bandwidth would be exceeded";
    case 0xE00002EDu:
        return "device not responding";
    case 0xE00002EEu:
        return "isochronous I/O request for distant past";
    case 0xE00002EFu:
        return "isochronous I/O request for distant future";
    case 0xE00002F0u:
        return "data was not found";
    // The 0xE0004xxx codes belong to the IOKit USB family and cover pipe stalls, transaction
    // errors and missing configurations, endpoints or pipes.
    case 0xE0004001u:
        return "Pipe stall, bad CRC";
    case 0xE0004002u:
        return "Pipe stall, bitstuffing";
    case 0xE0004003u:
        return "Pipe stall, Bad data toggle";
    case 0xE0004006u:
        return "Pipe stall, PID CRC error";
    case 0xE0004007u:
        return "Pipe stall, Bad or wrong PID";
    case 0xE000400Cu:
        return "Buffer Overrun (Host hardware failure on data out, PCI busy?)";
    case 0xE000400Du:
        return "Buffer Underrun (Host hardware failure on data out, PCI busy?)";
    // Two neighbouring codes share one text through fall-through.
    case 0xE000400Eu:
    case 0xE000400Fu:
        return "Transaction not sent";
    case 0xE0004010u:
        return "LinkErr";
    case 0xE0004049u:
        return "The device is not a high speed device, so the EHCI driver returns an error";
    case 0xE000404Au:
        return "A synchronous USB request was made on the workloop thread (from a callback?).";
    case 0xE000404Bu:
        return "Error to hub on high speed bus trying to do split transaction";
    case 0xE000404Eu:
        return "Interface ref not recognized";
    case 0xE000404Fu:
        return "Pipe has stalled";
    case 0xE0004050u:
        return "The transaction has been returned to the caller";
    case 0xE0004051u:
        return "Transaction timed out";
    case 0xE0004056u:
        return "Configuration Not found";
    case 0xE0004057u:
        return "Endpoint Not found";
    case 0xE000405Du:
        return "not enough power for selected configuration";
    case 0xE000405Eu:
        return "not enough pipes in interface";
    case 0xE000405Fu:
        return "no async port";
    case 0xE0004060u:
        return "Too many pipes";
    case 0xE0004061u:
        return "Pipe ref not recognized";
    // The value with all bits set, which a signed -1 becomes as a Status.
    case 0xFFFFFFFFu:
        return "(Minus One: -1)";
    // Any code not listed, including the gaps in the ranges above, ends here.
    default:
        return "unknown";
    }
}

} // namespace ZV::ZHL2
