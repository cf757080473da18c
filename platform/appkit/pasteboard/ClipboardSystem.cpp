#include "platform/appkit/pasteboard/ClipboardSystem.h"

#include "platform/appkit/pasteboard/inprocess/InProcessClipboard.h"
#include "platform/appkit/pasteboard/x11/X11Clipboard.h"
#include "platform/appkit/windowsystem/WindowSystem.h"

#include <string>

namespace platform::appkit {

IClipboardSystem& clipboardSystem()
{
    // Made again when the window system has changed since (tests switch it), so that the
    // clipboard is always the one of the window system in use.
    static std::unique_ptr<IClipboardSystem> s_system;
    static std::string s_windowSystem;
    std::string const name = windowSystem().name();
    if (!s_system || name != s_windowSystem) {
        s_system.reset();
        if (name == "x11")
            s_system = x11::X11Clipboard::open();
        if (!s_system)
            s_system = std::make_unique<inprocess::InProcessClipboard>();
        s_windowSystem = name;
    }
    return *s_system;
}

} // namespace platform::appkit
