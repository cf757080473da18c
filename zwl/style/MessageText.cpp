#include "zwl/style/MessageText.h"

#include <fmt/format.h>

#include <algorithm>

namespace ZV::ZWL {

namespace {

// Bytes of the C0 controls and DEL, which a terminal takes as commands or line breaks (0x1C to
// 0x1F among them).
bool isControl(unsigned char byte)
{
    return byte < 0x20 || byte == 0x7F;
}

// The length of the UTF-8 character that starts the text, or 0 when the text does not start with
// one (a stray continuation byte, a lead byte without its continuation bytes, an invalid lead).
std::size_t characterLength(std::string_view text)
{
    auto const lead = static_cast<unsigned char>(text[0]);
    std::size_t length = 0;
    if (lead < 0x80)
        length = 1;
    else if (lead >= 0xC2 && lead < 0xE0)
        length = 2;
    else if (lead >= 0xE0 && lead < 0xF0)
        length = 3;
    else if (lead >= 0xF0 && lead < 0xF5)
        length = 4;
    if (length == 0 || length > text.size())
        return 0;
    for (std::size_t i = 1; i < length; ++i)
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80)
            return 0;
    return length;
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
    // The cut moves back to the start of a UTF-8 character, so that none is split.
    std::size_t end = std::min(name.size(), sc_quotedNameBytes);
    while (end < name.size() && end > 0 && (static_cast<unsigned char>(name[end]) & 0xC0) == 0x80)
        --end;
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
        std::size_t const half = maxBytes / 2;
        appendEscaped(bounded, message.substr(0, half), {});
        bounded += " ... ";
        appendEscaped(bounded, message.substr(message.size() - half), {});
    }
    return bounded;
}

} // namespace ZV::ZWL
