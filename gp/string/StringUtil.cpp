/*
 * Implements the ASCII filter and the case-insensitive substring search. The search decodes both
 * texts into code points with checked Boost UTF-8 iterators and compares them after upper-casing
 * each one through a single lazily built locale, so it returns byte offsets while comparing whole
 * characters.
 */
#include "gp/string/StringUtil.h"

#include <boost/regex/pending/unicode_iterator.hpp>

#include <algorithm>
#include <cstdint>
#include <stdexcept>

namespace ZV::GP {

namespace StringUtil {

std::string fromAscii(const std::string& text)
{
    const bool ascii = std::all_of(text.begin(), text.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte >= 1 && byte <= 127;
    });
    // An empty input passes all_of and returns a copy, which is itself empty.
    return ascii ? text : std::string();
}

std::string::size_type findPosOfSubStringNoCase(const std::string& text, const std::string& sub, unsigned long pos)
{
    constexpr auto npos = std::string::npos;
    if (pos > text.size())
        return npos;
    // For "Hello World": an empty sub at 3 gives 3, while at 11 (the end) it gives npos.
    if (pos == text.size() || sub.empty())
        return pos != text.size() ? pos : npos;

    // The checked constructor rejects a truncated last sequence, so decoding never reads past
    // the end of either text.
    using Iterator = boost::u8_to_u32_iterator<std::string::const_iterator, std::uint32_t>;
    const Iterator textEnd(text.end(), text.begin(), text.end());
    const Iterator subBegin(sub.begin(), sub.begin(), sub.end());
    const Iterator subEnd(sub.end(), sub.begin(), sub.end());
    // The first sub code point is upper-cased once and used to skip non-candidate starts quickly.
    const char32_t first = DETAIL::toUpperCodePoint(*subBegin);

    for (Iterator start(text.begin() + pos, text.begin(), text.end()); start != textEnd; ++start) {
        if (DETAIL::toUpperCodePoint(*start) != first)
            continue;
        Iterator t = start;
        Iterator s = subBegin;
        for (;;) {
            ++t;
            ++s;
            // The sub is checked before the text, so a match ending exactly at the text's end is
            // still found.
            if (s == subEnd)
                return start.base() - text.begin();
            // Running out of text here means every later start has even less text left, so no
            // match is possible.
            if (t == textEnd)
                return npos;
            if (DETAIL::toUpperCodePoint(*t) != DETAIL::toUpperCodePoint(*s))
                break;
        }
    }
    return npos;
}

} // namespace StringUtil

namespace DETAIL {

const std::locale& getUtf8Locale()
{
    // A function-local static is built once, and C++ makes its initialisation safe when threads
    // race to it.
    static const std::locale utf8Locale = [] {
        try {
            return std::locale("en_US.UTF-8");
        } catch (const std::runtime_error&) {
            return std::locale::classic();
        }
    }();
    return utf8Locale;
}

char32_t toUpperCodePoint(char32_t codePoint)
{
    // The value passes through wchar_t, so this fails to compile where wchar_t is only 16 bits.
    static_assert(sizeof(wchar_t) == sizeof(char32_t), "wchar_t holds a whole code point");
    const auto& ctype = std::use_facet<std::ctype<wchar_t>>(getUtf8Locale());
    return static_cast<char32_t>(ctype.toupper(static_cast<wchar_t>(codePoint)));
}

} // namespace DETAIL

} // namespace ZV::GP
