#include "commons/string/Utf8Iterator.h"

#include <utf8proc.h>

namespace zv::string {

namespace {

// Decodes one code point at p; the bytes it took, or 0 when the sequence is invalid.
std::size_t decode(const char* p, char32_t& codePoint)
{
    utf8proc_int32_t c = 0;
    const utf8proc_ssize_t n = utf8proc_iterate(reinterpret_cast<const utf8proc_uint8_t*>(p), -1, &c);
    if (n <= 0)
        return 0;
    codePoint = static_cast<char32_t>(c);
    return static_cast<std::size_t>(n);
}

// The Combining Diacritical Marks block, the only marks folded into a base in NFC mode.
bool isFoldedMark(char32_t c)
{
    return c >= 0x0300 && c <= 0x036F;
}

} // namespace

utf8_iterator::utf8_iterator(const char* text, std::int32_t mode) : m_position(text), m_mode(mode)
{
    ++*this;
}

utf8_iterator& utf8_iterator::operator++()
{
    switch (m_mode) {
    case eNFC:
        import_next_nfc_codepoint();
        break;
    case eNFD:
        import_next_nfd_codepoint();
        break;
    default:
        import_next_codepoint();
        break;
    }
    return *this;
}

utf8_iterator utf8_iterator::operator++(int)
{
    utf8_iterator before = *this;
    ++*this;
    return before;
}

bool utf8_iterator::beginImport()
{
    m_length = 0;
    m_current[0] = 0;
    return m_position && *m_position != '\0';
}

void utf8_iterator::import_next_codepoint()
{
    if (!beginImport())
        return;
    char32_t c = 0;
    const std::size_t n = decode(m_position, c);
    if (n == 0)
        return;
    m_current[0] = c;
    m_current[1] = 0;
    m_position += n;
    m_length = n;
}

void utf8_iterator::import_next_nfc_codepoint()
{
    if (!beginImport())
        return;
    char32_t base = 0;
    std::size_t bytes = decode(m_position, base);
    if (bytes == 0)
        return;
    m_current[0] = base;
    m_current[1] = 0;

    std::size_t count = 1;
    while (count < 4) {
        char32_t mark = 0;
        const std::size_t n = decode(m_position + bytes, mark);
        if (n == 0 || !isFoldedMark(mark)) {
            m_current[count] = 0;
            break;
        }
        m_current[count++] = mark;
        bytes += n;
    }

    if (count > 1) {
        utf8proc_int32_t buffer[4];
        for (std::size_t i = 0; i < count; ++i)
            buffer[i] = static_cast<utf8proc_int32_t>(m_current[i]);
        const utf8proc_ssize_t composed = utf8proc_normalize_utf32(
            buffer, static_cast<utf8proc_ssize_t>(count), static_cast<utf8proc_option_t>(UTF8PROC_COMPOSE | UTF8PROC_STABLE));
        if (composed > 0) {
            for (utf8proc_ssize_t i = 0; i < composed; ++i)
                m_current[i] = static_cast<char32_t>(buffer[i]);
            // The composed code point alone is yielded; marks that did not compose are consumed.
            m_current[1] = 0;
        }
    }
    m_position += bytes;
    m_length = bytes;
}

void utf8_iterator::import_next_nfd_codepoint()
{
    // A one-byte code point is its own decomposition: the plain step is all there is to it.
    import_next_codepoint();
    if (m_length <= 1)
        return;
    utf8proc_int32_t buffer[4];
    const utf8proc_ssize_t count =
        utf8proc_decompose(reinterpret_cast<const utf8proc_uint8_t*>(start()), static_cast<utf8proc_ssize_t>(m_length),
                           buffer, 4, static_cast<utf8proc_option_t>(UTF8PROC_DECOMPOSE | UTF8PROC_STABLE));
    // More than 4 code points would not have been written; that counts as a failure, which ends
    // the walk at this code point as an invalid sequence does.
    if (count <= 0 || count > 4) {
        m_position = start();
        m_length = 0;
        m_current[0] = 0;
        return;
    }
    for (utf8proc_ssize_t i = 0; i < 4; ++i)
        m_current[i] = i < count ? static_cast<char32_t>(buffer[i]) : 0;
}

} // namespace zv::string
