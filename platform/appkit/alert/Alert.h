#pragma once
// The modal alert (NSAlert): a message text, an informative text, buttons with tags, one
// default button and a style; running it returns the tag of the pressed button.
//
// The core holds the back end in use; back ends only show and answer. Until the window layer
// installs one that shows a real dialog (and always on a machine without a display) the
// standard-error back end answers; tests install a scripted one. Back ends are chosen in one
// place: setBackEnd, called by the window layer at start-up and by tests.

#include <optional>
#include <string>
#include <vector>

namespace platform::appkit::alert {

enum class Style {
    Warning, // NSAlertStyleWarning, the alert's own default
    Informational,
    Critical,
};

struct Button {
    std::string title; // UTF-8
    int tag = 0;
};

// What one alert asks. Buttons are listed in the order they are added: the first is the
// rightmost; `defaultButton` (an index into `buttons`) is pressed by Return.
struct Alert {
    std::string messageText;     // UTF-8, shown in bold
    std::string informativeText; // UTF-8
    std::vector<Button> buttons;
    std::size_t defaultButton = 0;
    std::optional<Style> style; // none: the back end's own default
};

class IBackEnd {
public:
    virtual ~IBackEnd() = default;
    // Shows the alert and waits until a button is pressed; returns that button's tag. Called on
    // the main thread with at least one button and a valid default index; blocks.
    virtual int runModal(Alert const& alert) = 0;
};

// runModal on the current back end. Main thread; blocks until answered. An alert without
// buttons gets one "OK" button with tag 0 first, as NSAlert does; a default index out of range
// counts as the first button.
int runModal(Alert alert);

// Installs a back end for the whole process, or the standard-error one again for null. The
// caller keeps it alive until it is replaced.
void setBackEnd(IBackEnd* backEnd);

} // namespace platform::appkit::alert
