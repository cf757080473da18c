/*
 * Steps through a buffer of USB descriptors one bLength at a time. Each length is checked against
 * the bytes left before the walk moves, so it never reads past the buffer.
 */
#include "usb/device/Descriptor.h"

#include <cstdio>

namespace ZV::ZHL2::USB {

DescriptorHeader const* Descriptor::getNext(DescriptorHeader const* descriptor, unsigned& remainingSize)
{
    // With no byte left even bLength lies outside the buffer.
    if (!descriptor || remainingSize == 0)
        return nullptr;
    // A length of 0 would never advance, and one above remainingSize would run past the end. Both
    // print and return null with remainingSize unchanged.
    if (descriptor->bLength == 0 || descriptor->bLength > remainingSize) {
        std::printf("invalid descriptor size: pStart->bLength = %d, uRemainingSize = %d\n", descriptor->bLength,
                    remainingSize);
        return nullptr;
    }
    remainingSize -= descriptor->bLength;
    // The descriptor just passed was the last one. For example, 9 bytes left with bLength 9 gives
    // 0 and null, with no message.
    if (remainingSize == 0)
        return nullptr;
    auto const* next = reinterpret_cast<DescriptorHeader const*>(reinterpret_cast<std::uint8_t const*>(descriptor)
                                                                 + descriptor->bLength);
    // At least one byte is left here, so reading next->bLength stays inside the buffer. A next
    // length of 0 passes this test and is rejected by the following call.
    if (next->bLength <= remainingSize)
        return next;
    std::printf("invalid descriptor size: pNext->bLength = %d, uRemainingSize = %d\n", next->bLength, remainingSize);
    // Zeroing the count makes any further call return null at once.
    remainingSize = 0;
    return nullptr;
}

} // namespace ZV::ZHL2::USB
