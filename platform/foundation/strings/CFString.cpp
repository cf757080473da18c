#include "platform/foundation/strings/CFString.h"

#include "platform/foundation/strings/StringObject.h"

#include <boost/locale/encoding_utf.hpp>

#include <algorithm>
#include <cstring>

namespace platform::foundation {

namespace conv = boost::locale::conv;

CFTypeID CFStringGetTypeID()
{
    static const CFTypeID s_id = detail::newTypeID();
    return s_id;
}

CFStringRef CFStringCreateWithCharacters(CFAllocatorRef, const UniChar* characters, CFIndex count)
{
    if (count < 0 || (!characters && count > 0))
        return nullptr;
    std::vector<UniChar> units(characters, characters + count);
    return new __CFString(std::move(units), std::nullopt);
}

CFStringRef CFStringCreateWithCString(CFAllocatorRef, const char* text, CFStringEncoding encoding)
{
    if (!text || encoding != kCFStringEncodingUTF8)
        return nullptr;
    try {
        const std::u16string wide = conv::utf_to_utf<char16_t>(text, conv::stop);
        std::vector<UniChar> units(wide.begin(), wide.end());
        return new __CFString(std::move(units), std::string(text));
    } catch (const conv::conversion_error&) {
        return nullptr;
    }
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
        const std::u16string wide(string->units.begin(), string->units.end());
        try {
            text = conv::utf_to_utf<char>(wide, conv::stop);
        } catch (const conv::conversion_error&) {
            return false;
        }
    }
    if (static_cast<CFIndex>(text.size()) >= bufferSize)
        return false;
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    return true;
}

} // namespace platform::foundation
