#pragma once
// Conversions between UTF-8, UTF-16 and UTF-32 that never fail, on the program's one
// re-encoding (platform/foundation/strings/Utf.h): a unit that starts no valid sequence is
// dropped and decoding goes on with the next unit. The unit type picks the encoding by its size
// (1 byte UTF-8, 2 bytes UTF-16, 4 bytes UTF-32), so char16_t and unsigned short both mean UTF-16.

#include "gp/string/CharSequence.h"
#include "platform/foundation/strings/Utf.h"

#include <string>
#include <vector>

namespace ZV::GP {

namespace details {

// utf_to_utf<Out, In, true>::apply converts with invalid input filtered out. Only the filtering
// form exists.
template <typename CharOut, typename CharIn, bool Filter>
struct utf_to_utf {
    static_assert(Filter, "only the filtering conversion exists");

    // Appends the converted units to out, which is reserved to the input's length first.
    template <typename Container>
    static void append(const CharIn* begin, const CharIn* end, Container& out)
    {
        static_assert(sizeof(typename Container::value_type) == sizeof(CharOut));
        platform::foundation::appendUtf(begin, end, out);
    }

    static std::basic_string<CharOut> apply(const CharIn* text, std::size_t count)
    {
        std::basic_string<CharOut> out;
        append(text, text + count, out);
        return out;
    }

    static std::basic_string<CharOut> apply(const std::basic_string<CharIn>& text)
    {
        return apply(text.data(), text.size());
    }
};

} // namespace details

// Owns converted text and views it as a CharSequence (followed by a NUL unit, like every view).
template <typename CharT>
class OwnedCharSequence {
public:
    explicit OwnedCharSequence(std::vector<CharT> unitsWithNul) : m_units(std::move(unitsWithNul)) {}

    CharSequence<CharT> sequence() const { return {m_units.data(), m_units.size() - 1}; }
    operator CharSequence<CharT>() const { return sequence(); }
    const CharT* data() const { return m_units.data(); }
    typename CharSequence<CharT>::size_type size() const { return m_units.size() - 1; }

private:
    std::vector<CharT> m_units;
};

// UTF-8 text as an owned buffer of UTF-16 units (for system calls that take unit arrays).
template <typename CharOut, typename CharIn>
OwnedCharSequence<CharOut> utf_to_utf_chseqref(const std::basic_string<CharIn>& text)
{
    std::vector<CharOut> units;
    details::utf_to_utf<CharOut, CharIn, true>::append(text.data(), text.data() + text.size(), units);
    units.push_back(CharOut());
    return OwnedCharSequence<CharOut>(std::move(units));
}

} // namespace ZV::GP
