/*
 * Implements the CFString operations over the shared __CFString object. The makers fill its UTF-16
 * units and, for C text, also keep the original UTF-8 bytes; the readers either hand out those
 * stored forms directly or convert through the UTF helpers.
 */
#include "platform/foundation/strings/CFString.h"

#include "platform/foundation/strings/StringObject.h"
#include "platform/foundation/strings/Utf.h"

#include <algorithm>
#include <cstring>

namespace platform::foundation {

CFTypeID CFStringGetTypeID()
{
    static const CFTypeID s_id = detail::newTypeID();
    return s_id;
}

CFStringRef CFStringCreateWithCharacters(CFAllocatorRef, const UniChar* characters, CFIndex count)
{
    // Null characters pass only with a count of 0, which gives an empty vector from an empty
    // range.
    if (count < 0 || (!characters && count > 0))
        return nullptr;
    std::vector<UniChar> units(characters, characters + count);
    return new __CFString(std::move(units), std::nullopt);
}

CFStringRef CFStringCreateWithCString(CFAllocatorRef, const char* text, CFStringEncoding encoding)
{
    if (!text || encoding != kCFStringEncodingUTF8)
        return nullptr;
    // CoreFoundation makes no string of bytes that are not valid in the encoding.
    const char* const end = text + std::strlen(text);
    auto wide = utfConvertValid<UniChar>(text, end);
    if (!wide)
        return nullptr;
    // Keeping the UTF-8 bytes makes CFStringGetCStringPtr return them, and makes
    // CFStringGetCharactersPtr return null for this string.
    return new __CFString(std::vector<UniChar>(wide->begin(), wide->end()), std::string(text, end));
}

CFIndex CFStringGetLength(CFStringRef string)
{
    return static_cast<CFIndex>(string->units.size());
}

const UniChar* CFStringGetCharactersPtr(CFStringRef string)
{
    return string->utf8 ? nullptr : string->units.data();
}

void CFStringGetCharacters(CFStringRef string, CFRange range, UniChar* buffer)
{
    const auto size = static_cast<CFIndex>(string->units.size());
    // Comparing length with size minus location avoids overflowing location plus length; for size
    // 5, the range (4, 2) fails because 2 > 1.
    if (range.location < 0 || range.length < 0 || range.location > size || range.length > size - range.location)
        return;
    std::copy_n(string->units.begin() + range.location, range.length, buffer);
}

const char* CFStringGetCStringPtr(CFStringRef string, CFStringEncoding encoding)
{
    return string->utf8 && encoding == kCFStringEncodingUTF8 ? string->utf8->c_str() : nullptr;
}

Boolean CFStringGetCString(CFStringRef string, char* buffer, CFIndex bufferSize, CFStringEncoding encoding)
{
    if (encoding != kCFStringEncodingUTF8 || !buffer || bufferSize <= 0)
        return false;
    std::string text;
    if (string->utf8) {
        text = *string->utf8;
    } else {
        // A string holding an unpaired surrogate has no UTF-8 form.
        auto utf8 = utfConvertValid<char>(string->units.data(), string->units.data() + string->units.size());
        if (!utf8)
            return false;
        text = std::move(*utf8);
    }
    // The NUL needs one more byte: the six UTF-8 bytes of "héllo" need a bufferSize of at least 7.
    if (static_cast<CFIndex>(text.size()) >= bufferSize)
        return false;
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    return true;
}

} // namespace platform::foundation
