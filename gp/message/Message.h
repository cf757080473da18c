#pragma once
// The modal message box: a caption, a text, one of six button sets with translated labels, a
// default button and an icon style; it answers the button that was pressed.

#include "gp/string/CharSequence.h"

namespace ZV::GP {

class Message {
public:
    // Button sets; buttons in the order added (the first is the rightmost).
    enum eType : int {
        eTypeOK = 0,               // OK
        eTypeOKCancel = 1,         // OK, Cancel
        eTypeYesNo = 2,            // Yes, No
        eTypeYesNoCancel = 3,      // Yes, No, Cancel
        eTypeRetryCancel = 4,      // Retry, Cancel
        eTypeAbortRetryIgnore = 5, // Abort, Retry, Ignore
    };

    // A button, and the answer.
    enum eButton : int {
        eButtonOK = 0,
        eButtonCancel = 1,
        eButtonYes = 2,
        eButtonNo = 3,
        eButtonAbort = 4,
        eButtonRetry = 5,
        eButtonIgnore = 6,
        eButtonNone = 7, // no default chosen: the first button is the default
    };

    // Alert styles: 0, 3 and 4 informational, 1 critical, 2 warning, above 4 the alert's own.
    enum eIcon : int {
        eIconInformation = 0,
        eIconError = 1,
        eIconWarning = 2,
        eIconQuestion = 3,
        eIconAsterisk = 4,
    };

    // Shows the box (caption: the application's name when null) and waits for a button; main
    // thread, blocks. A button set outside 0..5 shows nothing and answers `defaultButton`.
    static eButton show(CharSequence<char> const& text, eType type, eButton defaultButton, eIcon icon,
                        char const* caption);
};

} // namespace ZV::GP
