/*
 * Creates, owns and replaces Cocoa strings made from UTF-8. Both createWith overloads release the
 * held string and build a new one through str2NSString, which funnels into makeString, while
 * assign swaps in an existing string, either retaining it or adopting the caller's reference.
 */
#include "gp/string/NSStringRef.h"

#include "gp/string/UtfConversion.h"

#include <cstring>

namespace ZV::GP {

namespace pf = platform::foundation;

namespace {

pf::NSString* makeString(const char* text, std::size_t size, bool createEmpty)
{
    // The empty case returns before any conversion is attempted.
    if (!text || size == 0)
        return createEmpty ? pf::NSStringInit() : nullptr;
    // Text that is non-empty but wholly invalid still yields a zero-length string, not nil.
    std::vector<pf::unichar> units;
    details::utf_to_utf<pf::unichar, char, true>::append(text, text + size, units);
    return pf::NSStringInitWithCharacters(units.data(), units.size());
}

} // namespace

NSStringRef::~NSStringRef()
{
    pf::NSStringRelease(m_string);
}

void NSStringRef::createWith(const char* text, bool createEmpty)
{
    pf::NSStringRelease(m_string);
    m_string = nullptr;  // a throwing conversion must not leave the released pointer held
    m_string = str2NSString(text, createEmpty);
}

void NSStringRef::createWith(const std::string& text, bool createEmpty)
{
    pf::NSStringRelease(m_string);
    m_string = nullptr;  // a throwing conversion must not leave the released pointer held
    m_string = str2NSString(text, createEmpty);
}

void NSStringRef::assign(NSString* string, bool retain)
{
    // Without this check, a string whose count is 1 would be released and freed before it could be
    // retained again.
    if (string == m_string)
        return;
    pf::NSStringRelease(m_string);
    m_string = string;
    if (m_string && retain)
        pf::NSStringRetain(m_string);
}

NSStringRef::NSString* NSStringRef::str2NSString(const char* text, bool createEmpty)
{
    // strlen runs only on a non-null text.
    return makeString(text, text ? std::strlen(text) : 0, createEmpty);
}

NSStringRef::NSString* NSStringRef::str2NSString(const std::string& text, bool createEmpty)
{
    return makeString(text.data(), text.size(), createEmpty);
}

} // namespace ZV::GP
