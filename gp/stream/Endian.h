#pragma once

namespace ZV::GP {

struct Endian {
    // How multi-byte values are stored. 1: least significant byte first, the host's own order
    // on x86-64, so values are copied unswapped; any other value (the system uses 2): most
    // significant byte first, so 16- and 32-bit values are swapped on reading and writing.
    enum eByteOrder : int {
        eLittleEndian = 1,
        eBigEndian = 2,
    };
};

} // namespace ZV::GP
