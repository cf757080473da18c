#pragma once
// The object behind CFStringRef and NSString* (private to the strings stand-in).

#include "platform/foundation/strings/CFString.h"

#include <optional>
#include <string>
#include <vector>

namespace platform::foundation {

struct __CFString final : __CFType {
    __CFString(std::vector<UniChar> units, std::optional<std::string> utf8)
        : units(std::move(units)), utf8(std::move(utf8)) {}
    CFTypeID typeID() const override { return CFStringGetTypeID(); }

    // The text as UTF-16; always present.
    const std::vector<UniChar> units;
    // The UTF-8 text the string was created from, when it was created from one.
    const std::optional<std::string> utf8;
};

} // namespace platform::foundation
