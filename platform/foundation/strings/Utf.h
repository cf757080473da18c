#pragma once
// Re-encoding between UTF-8, UTF-16 and UTF-32 for the stand-ins, on Boost.Locale's UTF traits.
// The unit type picks the encoding by its size (1 byte UTF-8, 2 bytes UTF-16, 4 bytes UTF-32), so
// char, std::uint8_t, char16_t and UniChar all work.
//
// Both operations run on the calling thread, never block, never fail and allocate only the output.

#include <boost/locale/utf.hpp>

#include <iterator>
#include <string>

namespace platform::foundation {

// The units [begin, end) re-encoded as CharOut. A unit that starts no valid sequence (a stray trail
// byte, an unpaired surrogate, a cut-short, overlong or out-of-range sequence) is dropped alone and
// decoding resumes at the unit after it, so one bad unit never takes the good text after it along.
template <typename CharOut, typename CharIn>
std::basic_string<CharOut> utfConvert(CharIn const* begin, CharIn const* end)
{
    namespace utf = boost::locale::utf;
    std::basic_string<CharOut> out;
    out.reserve(static_cast<std::size_t>(end - begin));
    auto inserter = std::back_inserter(out);
    while (begin != end) {
        CharIn const* next = begin;
        utf::code_point const c = utf::utf_traits<CharIn>::decode(next, end);
        if (c == utf::illegal || c == utf::incomplete) {
            ++begin;
            continue;
        }
        inserter = utf::utf_traits<CharOut>::encode(c, inserter);
        begin = next;
    }
    return out;
}

// Appends the encoding of cp, which must be a Unicode scalar value (at most 0x10FFFF, no
// surrogate), to out, whose unit type picks the encoding.
template <typename Container>
void appendCodePoint(Container& out, char32_t cp)
{
    boost::locale::utf::utf_traits<typename Container::value_type>::encode(cp, std::back_inserter(out));
}

} // namespace platform::foundation
