#include "platform/appkit/pasteboard/ClipboardSystem.h"

#include "platform/appkit/pasteboard/inprocess/InProcessClipboard.h"
#include "platform/appkit/pasteboard/x11/X11Clipboard.h"
#include "platform/appkit/windowsystem/WindowSystem.h"

#include <string>

namespace platform::appkit {

IClipboardSystem& clipboardSystem()
{
    static std::unique_ptr<IClipboardSystem> s_system = []() -> std::unique_ptr<IClipboardSystem> {
        if (std::string(windowSystem().name()) == "x11")
            if (auto x11 = x11::X11Clipboard::open())
                return x11;
        return std::make_unique<inprocess::InProcessClipboard>();
    }();
    return *s_system;
}

} // namespace platform::appkit
