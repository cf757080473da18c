#pragma once
// The clipboard back end without a window system: the general pasteboard stays inside the
// process, so this process always owns it.

#include "platform/appkit/pasteboard/ClipboardSystem.h"

namespace platform::appkit::inprocess {

class InProcessClipboard final : public IClipboardSystem {
public:
    void publish(PasteboardItems) override {}
    std::optional<PasteboardItems> foreignItems() override { return std::nullopt; }
};

} // namespace platform::appkit::inprocess
