#pragma once
// A walk over the descriptors of a configuration descriptor (USB 2.0, 9.6.3): each begins with
// its length and type.

#include <cstdint>

namespace ZV::ZHL2::USB {

struct DescriptorHeader {
    std::uint8_t bLength;
    std::uint8_t bDescriptorType;
};

class Descriptor {
public:
    // The descriptor after `descriptor` inside a buffer of which `remainingSize` bytes are left
    // counting from `descriptor`, and remainingSize reduced by the step; null at the end of the
    // buffer or on a length that does not fit (then a message on standard output). Never reads
    // outside the remaining bytes.
    static DescriptorHeader const* getNext(DescriptorHeader const* descriptor, unsigned& remainingSize);
};

} // namespace ZV::ZHL2::USB
