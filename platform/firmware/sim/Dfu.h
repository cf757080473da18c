#pragma once
// The numbers of USB DFU 1.1 that the simulated firmware answers to: class requests
// (section 3), states and status codes (section 6.1.2), and the two vendor requests of the XMOS
// controller that reset it into and out of its DFU mode.

#include <cstdint>

namespace platform::firmware::sim {

namespace dfu {

enum Request : std::uint8_t {
    DETACH = 0x00,
    DNLOAD = 0x01,
    UPLOAD = 0x02,
    GETSTATUS = 0x03,
    CLRSTATUS = 0x04,
    GETSTATE = 0x05,
    ABORT = 0x06,
    XMOS_RESETINTODFU = 0xF2,
    XMOS_RESETFROMDFU = 0xF3,
};

enum State : std::uint8_t {
    appIDLE = 0,
    appDETACH = 1,
    dfuIDLE = 2,
    dfuDNLOAD_SYNC = 3,
    dfuDNBUSY = 4,
    dfuDNLOAD_IDLE = 5,
    dfuMANIFEST_SYNC = 6,
    dfuMANIFEST = 7,
    dfuMANIFEST_WAIT_RESET = 8,
    dfuUPLOAD_IDLE = 9,
    dfuERROR = 10,
};

enum Status : std::uint8_t {
    OK = 0x00,
    errTARGET = 0x01,
    errWRITE = 0x03,
    errPROG = 0x06,
    errVERIFY = 0x07,
    errADDRESS = 0x08,
    errNOTDONE = 0x09,
    errUNKNOWN = 0x0E,
    errSTALLEDPKT = 0x0F,
};

// bmAttributes of the functional descriptor (DFU 1.1, 4.1.3).
enum Attribute : std::uint8_t {
    bitCanDnload = 0x01,
    bitCanUpload = 0x02,
    bitManifestationTolerant = 0x04,
    bitWillDetach = 0x08,
};

constexpr std::uint8_t kClassOut = 0x21; // host to device, class, interface
constexpr std::uint8_t kClassIn = 0xA1;  // device to host, class, interface

} // namespace dfu
} // namespace platform::firmware::sim
