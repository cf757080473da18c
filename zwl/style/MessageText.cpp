#include "zwl/style/MessageText.h"

#include <fmt/format.h>

#include <algorithm>

namespace ZV::ZWL {

namespace {

bool isControl(char c)
{
    auto const byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte == 0x7F;
}

// Control bytes as "\xHH", and the given characters preceded by '\'.
void appendEscaped(std::string& out, std::string_view text, std::string_view preceded)
{
    for (char const c : text) {
        if (isControl(c))
            out += fmt::format("\\x{:02x}", static_cast<unsigned char>(c));
        else if (preceded.find(c) != std::string_view::npos)
            out += {'\\', c};
        else
            out += c;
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
