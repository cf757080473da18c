#pragma once
// Between the core's UTF-8 texts and CoreFoundation strings.

#include "platform/foundation/strings/CFString.h"

#include <string>

namespace platform::iokit::core {

// Owned by the caller; null for text that is not valid UTF-8.
platform::foundation::CFStringRef makeString(std::string const& text);
// The UTF-8 text of a string; empty when it cannot be converted.
std::string textOf(platform::foundation::CFStringRef string);

} // namespace platform::iokit::core
