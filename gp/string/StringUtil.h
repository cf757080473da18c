#pragma once
// Text helpers of the platform library. The platform library passes text as UTF-8; these move it
// across the borders of that rule. All are stateless and safe on any thread.

#include "gp/string/UtfConversion.h"

#include <locale>
#include <string>

namespace ZV::GP {

namespace StringUtil {

// UTF-8 text of count units of UTF-16 (invalid sequences dropped).
template <typename CharIn>
std::string fromUTF(const CharIn* text, unsigned long count)
{
    return details::utf_to_utf<char, CharIn, true>::apply(text, count);
}

// UTF-8 text of a UTF-16 or UTF-8 string with every invalid sequence dropped.
template <typename CharIn>
std::string fromUTF_filter(const std::basic_string<CharIn>& text)
{
    return details::utf_to_utf<char, CharIn, true>::apply(text);
}

// A copy when every byte lies in 1..127; the empty text as soon as one byte is 0 or 128..255.
std::string fromAscii(const std::string& text);

// The byte offset of the first case-insensitive match of sub in text at or after byte offset
// pos; std::string::npos (all bits set) when there is none. Code points are compared after
// upper-casing both. An empty sub is found at pos unless pos is the end of text. pos must lie on
// a code-point boundary; a pos past the end finds nothing. Throws std::out_of_range ("Invalid
// UTF-8 sequence encountered while trying to encode UTF-32 character") on invalid UTF-8.
std::string::size_type findPosOfSubStringNoCase(const std::string& text, const std::string& sub, unsigned long pos);

} // namespace StringUtil

namespace DETAIL {

// The "en_US.UTF-8" locale, built once on first use and kept until exit (the classic locale
// when the system lacks it).
const std::locale& getUtf8Locale();

// One code point upper-cased by that locale's std::ctype<wchar_t>.
char32_t toUpperCodePoint(char32_t codePoint);

} // namespace DETAIL

} // namespace ZV::GP
