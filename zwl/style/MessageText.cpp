#include "zwl/style/MessageText.h"

#include <fmt/format.h>
#include <utf8proc.h>

#include <algorithm>

namespace ZV::ZWL {

namespace {

// Bytes of the C0 controls and DEL, which a terminal takes as commands or line breaks (0x1C to
// 0x1F among them).
bool isControl(unsigned char byte)
{
    return byte < 0x20 || byte == 0x7F;
}

// The length of the well-formed UTF-8 character that starts the text (Unicode's definition: no
// overlong form, no surrogate, nothing past U+10FFFF), or 0 when the text does not start with one
// (a stray continuation byte, a lead byte without its continuation bytes, an invalid lead).
std::size_t characterLength(std::string_view text)
{
    utf8proc_int32_t codePoint = 0;
    utf8proc_ssize_t const length = utf8proc_iterate(reinterpret_cast<utf8proc_uint8_t const*>(text.data()),
                                                     static_cast<utf8proc_ssize_t>(text.size()), &codePoint);
    return length > 0 ? static_cast<std::size_t>(length) : 0;
}

// Where a cut before `at` falls when it moves back to the start of the character that holds the
// byte at `at`: a cut never splits a character. `at` itself when no character holds that byte
// (a character is at most 4 bytes long).
std::size_t startOfCharacterAt(std::string_view text, std::size_t at)
{
    for (std::size_t back = 1; back < 4 && back <= at; ++back)
        if (characterLength(text.substr(at - back)) > back)
            return at - back;
    return at;
}

// Controls as "\xHH", and the given characters preceded by '\'. The C1 controls (U+0080 to
// U+009F, which a terminal may take as CSI and the like) have each of their two bytes written so,
// as has any byte that is not part of a UTF-8 character (a terminal in an 8-bit mode takes a lone
// 0x9B as CSI too).
void appendEscaped(std::string& out, std::string_view text, std::string_view preceded)
{
    auto escape = [&out](std::string_view bytes) {
        for (char const c : bytes)
            out += fmt::format("\\x{:02x}", static_cast<unsigned char>(c));
    };
    for (std::size_t i = 0; i < text.size();) {
        std::size_t const length = characterLength(text.substr(i));
        std::string_view const character = text.substr(i, length == 0 ? 1 : length);
        auto const lead = static_cast<unsigned char>(character[0]);
        bool const c1 = length == 2 && lead == 0xC2 && static_cast<unsigned char>(character[1]) < 0xA0;
        if (length == 0 || c1 || isControl(lead))
            escape(character);
        else if (preceded.find(character[0]) != std::string_view::npos)
            out += {'\\', character[0]};
        else
            out += character;
        i += character.size();
    }
}

std::string cutName(std::string_view name, char quote)
{
    std::size_t const end = startOfCharacterAt(name, std::min(name.size(), sc_quotedNameBytes));
    std::string text(quote ? 1 : 0, quote);
    appendEscaped(text, name.substr(0, end), quote ? "\\\"" : "\\");
    if (quote)
        text += quote;
    if (name.size() > sc_quotedNameBytes)
        text += fmt::format("... ({} bytes)", name.size());
    return text;
}

} // namespace

std::string nameInMessage(std::string_view name)
{
    return cutName(name, 0);
}

std::string quoteName(std::string_view name)
{
    return cutName(name, '"');
}

std::string boundMessage(std::string_view message, std::size_t maxBytes)
{
    std::string bounded;
    if (message.size() <= maxBytes) {
        appendEscaped(bounded, message, {});
    } else {
        // Neither cut splits a character: the beginning ends before the one the cut falls in,
        // the end starts after it.
        std::size_t const half = maxBytes / 2;
        appendEscaped(bounded, message.substr(0, startOfCharacterAt(message, half)), {});
        bounded += " ... ";
        std::size_t tail = message.size() - half;
        if (std::size_t const start = startOfCharacterAt(message, tail); start < tail)
            tail = start + characterLength(message.substr(start));
        appendEscaped(bounded, message.substr(tail), {});
    }
    return bounded;
}

} // namespace ZV::ZWL
