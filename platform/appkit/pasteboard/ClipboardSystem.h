#pragma once
// Where the general pasteboard meets other programs. Back ends: x11/ (the CLIPBOARD selection)
// and inprocess/ (nothing leaves the process). The back end follows the window system: X11 when
// the window system is X11, else in-process. Main thread only.

#include "platform/appkit/pasteboard/Pasteboard.h"

namespace platform::appkit {

using PasteboardItems = std::vector<std::shared_ptr<NSPasteboardItem const>>;

class IClipboardSystem {
public:
    virtual ~IClipboardSystem() = default;
    // Offers the items to other programs (an empty list too: the clipboard is then this
    // program's and empty). Never blocks.
    virtual void publish(PasteboardItems items) = 0;
    // What another program offers now, when one owns the clipboard; no value while this process
    // owns it. Blocks for the transfer, bounded by the back end.
    virtual std::optional<PasteboardItems> foreignItems() = 0;
};

IClipboardSystem& clipboardSystem();

} // namespace platform::appkit
