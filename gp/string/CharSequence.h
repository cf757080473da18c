#pragma once
// A non-owning view of text: a pointer to the first unit and a count of units. CharSequence<char>
// is the text argument type of the platform and UI layers and holds UTF-8.
//
// The text viewed must outlive the view. Views of char text always point at text followed by a
// NUL unit, because several consumers hand the pointer on as a C text: views made from a C text
// or a std::string satisfy this by themselves, a null C text is viewed as the empty text, and
// the (pointer, length) constructor requires it of its caller.

#include <cstdint>
#include <string>
#include <string_view>

namespace ZV::GP {

template <typename CharT>
class CharSequence {
public:
    using value_type = CharT;
    using size_type = std::uint64_t;

    CharSequence() = default;
    // A C text (length up to its NUL); null is the empty text.
    CharSequence(const CharT* text) : m_text(text ? text : &s_nul), m_size(lengthOf(m_text)) {}
    CharSequence(const std::basic_string<CharT>& text) : m_text(text.c_str()), m_size(text.size()) {}
    // size units at text, followed by a NUL unit.
    CharSequence(const CharT* text, size_type size) : m_text(text), m_size(size) {}

    const CharT* data() const { return m_text; }
    size_type size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    const CharT* begin() const { return m_text; }
    const CharT* end() const { return m_text + m_size; }

    std::basic_string_view<CharT> view() const { return {m_text, static_cast<std::size_t>(m_size)}; }
    std::basic_string<CharT> str() const { return std::basic_string<CharT>(view()); }

private:
    static size_type lengthOf(const CharT* text)
    {
        size_type n = 0;
        while (text[n] != CharT())
            ++n;
        return n;
    }

    static constexpr CharT s_nul = CharT();
    const CharT* m_text = &s_nul;
    size_type m_size = 0;
};

} // namespace ZV::GP
