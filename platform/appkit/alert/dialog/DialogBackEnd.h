#pragma once
// The alert as a small modal dialog window of the window system in use: the message in bold,
// the informative text wrapped below it, the buttons in a row from the right (the first added
// is the rightmost, the default one drawn highlighted). Return presses the default button;
// Escape (or the window's close button) presses a button titled "Cancel", or the only button
// when there is one. A click on a button presses it.
//
// runModal runs a nested run loop in the modal-panel mode on the main thread, so timers in the
// common modes keep running while input to other windows is ignored. Text is drawn with
// FreeType in the fonts fontconfig finds. When no dialog can be shown (no window, no font) the
// alert is written to standard error and answered with its default button, as without a window
// system.

#include "platform/appkit/alert/Alert.h"

namespace platform::appkit::alert {

class DialogBackEnd final : public IBackEnd {
public:
    int runModal(Alert const& alert) override;
};

} // namespace platform::appkit::alert
