// NSColor: the named colours the system asks for.
#include "platform/appkit/core/AppKit.h"

namespace platform::appkit {

NSColor* NSColorClearColor()
{
    static NSColor s_clear{0, 0, 0, 0};
    return &s_clear;
}

} // namespace platform::appkit
