#include "platform/foundation/runloop/CFRunLoop.h"

namespace platform::foundation {

std::string CFRunLoopSource::mode() const
{
    std::lock_guard lock(m_mutex);
    return m_mode;
}

CFRunLoopRef CFRunLoopGetCurrent() { return &RunLoop::main(); }

void CFRunLoopAddSource(CFRunLoopRef runLoop, CFRunLoopSourceRef source, char const* mode)
{
    if (!runLoop || !source || !mode)
        return;
    std::lock_guard lock(source->m_mutex);
    source->m_mode = mode;
}

void CFRunLoopRemoveSource(CFRunLoopRef runLoop, CFRunLoopSourceRef source, char const* mode)
{
    if (!runLoop || !source || !mode)
        return;
    std::lock_guard lock(source->m_mutex);
    if (source->m_mode == mode)
        source->m_mode.clear();
}

} // namespace platform::foundation
