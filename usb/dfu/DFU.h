#pragma once
// The records of the USB DFU 1.1 host protocol (DFU 1.1, 6.1.2 and 6.1.1).

#include <cstdint>

namespace ZV::ZHL2 {

namespace DFU {

// The six-byte DFU_GETSTATUS answer, byte for byte as on the wire. Also the result record of a
// download, whose bStatus may then hold the layer's own codes (see DFUDevice::writeImage).
struct GetStatus {
    std::uint8_t bStatus = 0;
    std::uint8_t bwPollTimeout[3] = {}; // little-endian, milliseconds
    std::uint8_t bState = 0;
    std::uint8_t iString = 0;

    std::uint32_t pollTimeout() const
    {
        return bwPollTimeout[0] | bwPollTimeout[1] << 8 | static_cast<std::uint32_t>(bwPollTimeout[2]) << 16;
    }
};
static_assert(sizeof(GetStatus) == 6);

// bStatus values (DFU 1.1, 6.1.2) that the layer sets itself.
enum : std::uint8_t {
    errTARGET = 0x01,  // no image given
    errWRITE = 0x03,   // the device is not in DFU mode
    errUNKNOWN = 0x0E, // any other failure the layer detects
};

// DFU 1.1 states by number.
enum : std::uint8_t {
    appIDLE = 0,
    dfuIDLE = 2,
    dfuDNBUSY = 4,
    dfuDNLOAD_IDLE = 5,
    dfuMANIFEST_SYNC = 6,
    dfuMANIFEST = 7,
    dfuMANIFEST_WAIT_RESET = 8,
    dfuERROR = 10,
};

} // namespace DFU

namespace DFUClient {

// One download block; length bytes of data are sent.
struct Payload {
    std::uint16_t blockNumber = 0;
    std::uint16_t length = 0;
    std::uint8_t data[8192];
};

} // namespace DFUClient

} // namespace ZV::ZHL2
