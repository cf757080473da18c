/*
 * Parses the text of a strings table into a key-to-value map. Reader is a cursor over the text:
 * atEnd and take skip white space and comments before they look, while quoted reads a literal raw.
 * parseStringsTable drives it through key, =, value and ; for each entry, and stops at the first
 * step that fails.
 */
#include "platform/foundation/bundle/StringsTable.h"

#include <cctype>
#include <optional>

namespace platform::foundation {
namespace {

class Reader {
public:
    // Only a view is kept, so the text must outlive the Reader.
    explicit Reader(std::string_view text) : m_text(text) {}

    bool atEnd()
    {
        skipSpaceAndComments();
        return m_at >= m_text.size();
    }

    bool take(char c)
    {
        skipSpaceAndComments();
        if (m_at < m_text.size() && m_text[m_at] == c) {
            ++m_at;
            return true;
        }
        return false;
    }

    std::optional<std::string> quoted()
    {
        if (!take('"'))
            return std::nullopt;
        std::string out;
        while (m_at < m_text.size()) {
            // Inside the quotes, comments and white space are literal, because skipping happens
            // only before the opening quote.
            char c = m_text[m_at++];
            if (c == '"')
                return out;
            if (c == '\\') {
                if (m_at >= m_text.size())
                    break;
                c = m_text[m_at++];
                // Other escaped characters stand for themselves, which covers \" and \\. A
                // backslash as the last character leaves the string unterminated.
                c = c == 'n' ? '\n' : c == 't' ? '\t' : c == 'r' ? '\r' : c;
            }
            out += c;
        }
        return std::nullopt; // unterminated
    }

private:
    void skipSpaceAndComments()
    {
        while (m_at < m_text.size()) {
            // The cast keeps bytes above 0x7F, as found in UTF-8 text, from reaching isspace as
            // negative values.
            if (std::isspace(static_cast<unsigned char>(m_text[m_at]))) {
                ++m_at;
            } else if (m_text.substr(m_at, 2) == "//") {
                // A line comment runs through its newline. An unclosed block comment runs to the
                // end of the text.
                std::size_t const end = m_text.find('\n', m_at);
                m_at = end == std::string_view::npos ? m_text.size() : end + 1;
            } else if (m_text.substr(m_at, 2) == "/*") {
                std::size_t const end = m_text.find("*/", m_at + 2);
                m_at = end == std::string_view::npos ? m_text.size() : end + 2;
            } else {
                return;
            }
        }
    }

    std::string_view m_text;
    std::size_t m_at = 0;
};

} // namespace

std::map<std::string, std::string> parseStringsTable(std::string_view text)
{
    // Drops a leading byte-order mark.
    if (text.substr(0, 3) == "\xEF\xBB\xBF")
        text.remove_prefix(3);
    std::map<std::string, std::string> entries;
    Reader reader(text);
    while (!reader.atEnd()) {
        auto key = reader.quoted();
        if (!key || !reader.take('='))
            break;
        auto value = reader.quoted();
        if (!value || !reader.take(';'))
            break;
        // A later entry with the same key replaces the earlier value.
        entries[*key] = *value;
    }
    return entries;
}

} // namespace platform::foundation
