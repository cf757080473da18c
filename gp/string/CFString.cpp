/*
 * Bridges UTF-8 text and CoreFoundation strings. CFString converts UTF-8 to UTF-16 units and owns
 * the created string until destruction, while StringCF copies a string's units back to UTF-8,
 * choosing the cheapest copy path by length.
 */
#include "gp/string/CFString.h"

#include "gp/string/StringUtil.h"

#include <array>
#include <memory>

namespace ZV::GP {

namespace pf = platform::foundation;

CFString::CFString(const CharSequence<char>& text, bool)
{
    std::vector<pf::UniChar> units;
    // The true argument makes invalid UTF-8 sequences get dropped instead of converted.
    details::utf_to_utf<pf::UniChar, char, true>::append(text.begin(), text.end(), units);
    m_string = pf::CFStringCreateWithCharacters(pf::kCFAllocatorDefault, units.data(),
                                                static_cast<pf::CFIndex>(units.size()));
}

CFString::~CFString()
{
    // Only a non-null string is released, so a failed creation never reaches CFRelease.
    if (m_string)
        pf::CFRelease(m_string);
}

namespace {

// Strings up to this many units are copied out on the stack.
constexpr pf::CFIndex kStackUnits = 65536;

std::string utf8Of(pf::CFStringRef string)
{
    const pf::CFIndex length = string ? pf::CFStringGetLength(string) : 0;
    if (length == 0)
        return {};
    // The string's own UTF-16 storage, when it exposes it, is converted with no copy.
    if (const pf::UniChar* direct = pf::CFStringGetCharactersPtr(string))
        return StringUtil::fromUTF(direct, length);
    // A length of 65536 still takes the stack buffer; 65537 falls through to the heap.
    if (length <= kStackUnits) {
        std::array<pf::UniChar, kStackUnits> buffer;
        pf::CFStringGetCharacters(string, pf::CFRangeMake(0, length), buffer.data());
        return StringUtil::fromUTF(buffer.data(), length);
    }
    const auto buffer = std::make_unique<pf::UniChar[]>(length);
    pf::CFStringGetCharacters(string, pf::CFRangeMake(0, length), buffer.get());
    return StringUtil::fromUTF(buffer.get(), length);
}

} // namespace

StringCF::StringCF(pf::CFStringRef string) : std::string(utf8Of(string)) {}

} // namespace ZV::GP
