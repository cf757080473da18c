#pragma once
// UTF-8 text of a CoreFoundation string, for code that reads strings handed out by the system
// (device properties, bundle values).

#include "platform/foundation/strings/CFString.h"

#include <string>

namespace zv::corefoundation {

// The string's text in UTF-8, or the empty text when it cannot be converted (an unpaired
// surrogate). The string must not be null. Stateless; safe on any thread.
std::string utf8String(platform::foundation::CFStringRef string);

} // namespace zv::corefoundation
