#pragma once
// Opening a URL in the user's preferred application (LaunchServices' LSOpenCFURLRef).
//
// The core checks the URL; a back end only starts the opener. The real back end runs xdg-open
// with the URL as its one argument (never through a shell); tests install a recording one.

#include <string>

namespace platform::carbon::launch {

// Results, with LaunchServices' values.
constexpr int kNoError = 0;
// The text is no absolute URL, so no application can open it (kLSApplicationNotFoundErr).
constexpr int kInvalidURLError = -10814;
// The opener could not be started (kLSUnknownErr).
constexpr int kLaunchFailedError = -10810;

class ILauncher {
public:
    virtual ~ILauncher() = default;
    // Starts opening an already checked URL and returns without waiting for the opener to
    // finish. Any thread. kNoError when the opener was started, kLaunchFailedError otherwise.
    virtual int open(std::string const& url) = 0;
};

// Whether the text is an absolute URL as RFC 3986 writes one: a scheme (section 3.1: a letter,
// then letters, digits, "+", "-", "."), a colon, and then only the characters that section 2
// allows (unreserved, reserved and "%" with two hexadecimal digits). So it can never begin
// like a command-line option or carry blanks or control characters.
bool isAbsoluteURL(std::string const& text);

// LSOpenCFURLRef: kInvalidURLError for a text that is no absolute URL, else the current
// launcher's answer. Any thread; does not wait for the opening application.
int openURL(std::string const& url);

// Installs a launcher for the whole process (tests), or the xdg-open one again for null. The
// caller keeps it alive until it is replaced.
void setLauncher(ILauncher* launcher);

} // namespace platform::carbon::launch
