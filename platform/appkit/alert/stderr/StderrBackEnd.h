#pragma once
// The alert without a display: writes the alert to standard error and answers its default
// button at once, so a program without a window system never waits for an answer nobody can
// give. Output, one write:
//   <message text>
//   <informative text>
//   [<title>] <title> ...      the buttons, the default one in brackets
//   -> <title of the default button>

#include "platform/appkit/alert/Alert.h"

namespace platform::appkit::alert {

class StderrBackEnd final : public IBackEnd {
public:
    int runModal(Alert const& alert) override;
};

} // namespace platform::appkit::alert
