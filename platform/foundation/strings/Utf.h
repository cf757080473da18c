#pragma once
// The one re-encoding between UTF-8, UTF-16 and UTF-32 of the whole program, on Boost.Locale's
// UTF traits. The platform library's conversions, the stand-ins, the clipboard and the key
// translation all go through it, so the same bytes give the same text on every road.
// The unit type picks the encoding by its size (1 byte UTF-8, 2 bytes UTF-16, 4 bytes UTF-32), so
// char, std::uint8_t, char16_t, unsigned short (UniChar) and char32_t all work.
//
// The rule for invalid input: a unit that starts no valid sequence (a stray trail byte, an
// unpaired surrogate, a cut-short, overlong or out-of-range sequence) is dropped alone and
// decoding resumes at the unit after it, so one bad unit never takes the good text after it along.
//
// Every operation runs on the calling thread, never blocks and allocates only the output.

#include <boost/locale/utf.hpp>

#include <iterator>
#include <optional>
#include <string>

namespace platform::foundation {

namespace detail {

// Walks [begin, end): each valid code point goes to take(c); each unit that starts no valid
// sequence to skip(). Stops early when skip returns false; returns whether it walked it all.
template <typename CharIn, typename Take, typename Skip>
bool decodeUtf(CharIn const* begin, CharIn const* end, Take take, Skip skip)
{
    namespace utf = boost::locale::utf;
    while (begin != end) {
        CharIn const* next = begin;
        utf::code_point const c = utf::utf_traits<CharIn>::decode(next, end);
        if (c == utf::illegal || c == utf::incomplete) {
            if (!skip())
                return false;
            ++begin;
            continue;
        }
        take(c);
        begin = next;
    }
    return true;
}

} // namespace detail

// Appends the units [begin, end) re-encoded in out's unit type to out (reserved to the input's
// length first), invalid units dropped by the rule above.
template <typename CharIn, typename Container>
void appendUtf(CharIn const* begin, CharIn const* end, Container& out)
{
    using CharOut = typename Container::value_type;
    out.reserve(out.size() + static_cast<std::size_t>(end - begin));
    auto inserter = std::back_inserter(out);
    detail::decodeUtf(begin, end,
        [&inserter](char32_t c) { inserter = boost::locale::utf::utf_traits<CharOut>::encode(c, inserter); },
        [] { return true; });
}

// The units [begin, end) re-encoded as CharOut, invalid units dropped by the rule above.
template <typename CharOut, typename CharIn>
std::basic_string<CharOut> utfConvert(CharIn const* begin, CharIn const* end)
{
    std::basic_string<CharOut> out;
    appendUtf(begin, end, out);
    return out;
}

// The same re-encoding for callers whose interface refuses text that is not valid in its
// encoding (CoreFoundation's string makers): nothing when any unit is invalid.
template <typename CharOut, typename CharIn>
std::optional<std::basic_string<CharOut>> utfConvertValid(CharIn const* begin, CharIn const* end)
{
    std::basic_string<CharOut> out;
    out.reserve(static_cast<std::size_t>(end - begin));
    auto inserter = std::back_inserter(out);
    bool const valid = detail::decodeUtf(begin, end,
        [&inserter](char32_t c) { inserter = boost::locale::utf::utf_traits<CharOut>::encode(c, inserter); },
        [] { return false; });
    if (!valid)
        return std::nullopt;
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
