#pragma once
// The open and save panels as a small modal dialog window of the window system in use: a
// heading, one path field holding the start directory and the proposed name (the caret at its
// end), the allowed extensions, a line for problems and two buttons, the confirming one (the
// request's prompt) rightmost and default, Cancel beside it.
//
// Typing edits the field (BackSpace removes the last character); Return or a click on the
// confirming button checks the path (panels::checkChoice): a problem is shown and the dialog
// stays; an existing file to be saved over is first confirmed in an alert ("Replace" or
// "Cancel", Cancel being the default). Escape, Cancel or the window's close button cancel.
// Runs a nested run loop in the modal-panel mode, like the alert dialog.

#include "platform/appkit/panels/Panels.h"

namespace platform::appkit::panels {

class PanelDialog final : public IBackEnd {
public:
    PanelAnswer runModal(PanelRequest const& request) override;
};

} // namespace platform::appkit::panels
