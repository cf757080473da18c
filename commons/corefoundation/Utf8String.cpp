#include "commons/corefoundation/Utf8String.h"

#include <memory>

namespace zv::corefoundation {

namespace pf = platform::foundation;

std::string utf8String(pf::CFStringRef string)
{
    if (const char* direct = pf::CFStringGetCStringPtr(string, pf::kCFStringEncodingUTF8))
        return direct;
    // A UTF-16 unit never takes more than 4 bytes of UTF-8 (a surrogate pair takes 4 for 2 units).
    const pf::CFIndex size = pf::CFStringGetLength(string) * 4 + 1;
    const auto buffer = std::make_unique<char[]>(size);
    if (!pf::CFStringGetCString(string, buffer.get(), size, pf::kCFStringEncodingUTF8))
        return {};
    return buffer.get();
}

} // namespace zv::corefoundation
