/*
 * Converts between the core's UTF-8 std::string texts and CoreFoundation strings.
 */
#include "platform/iokit/core/CFText.h"

#include <vector>

namespace platform::iokit::core {

namespace cf = platform::foundation;

cf::CFStringRef makeString(std::string const& text)
{
    return cf::CFStringCreateWithCString(nullptr, text.c_str(), cf::kCFStringEncodingUTF8);
}

std::string textOf(cf::CFStringRef string)
{
    // The direct pointer may be null; then the text is copied out.
    if (char const* direct = cf::CFStringGetCStringPtr(string, cf::kCFStringEncodingUTF8))
        return direct;
    // At most 4 bytes of UTF-8 per UTF-16 unit.
    std::vector<char> buffer(static_cast<std::size_t>(cf::CFStringGetLength(string)) * 4 + 1);
    // A failed conversion yields the empty text.
    if (!cf::CFStringGetCString(string, buffer.data(), static_cast<cf::CFIndex>(buffer.size()),
                                cf::kCFStringEncodingUTF8))
        return {};
    return buffer.data();
}

} // namespace platform::iokit::core
