/*
 * Makes NSURL values from URL text, which is only checked, or from a file path, which is made
 * absolute and percent-encoded. A file URL is read back as a decoded path, and all three steps use
 * hexValue for the two digits after a '%'.
 */
#include "platform/foundation/url/NSURL.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <climits>

namespace platform::foundation {

namespace {

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool isUnreserved(unsigned char c)
{
    return std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~';
}

} // namespace

std::optional<NSURL> NSURL::URLWithString(std::string const& text)
{
    if (text.empty())
        return std::nullopt;
    for (std::size_t i = 0; i < text.size(); ++i) {
        auto const c = static_cast<unsigned char>(text[i]);
        if (c <= 0x20 || c >= 0x7F || c == '"' || c == '<' || c == '>' || c == '\\' || c == '^' || c == '`' || c == '{'
            || c == '|' || c == '}')
            return std::nullopt;
        // A '%' needs two more characters, both hex: in "a%4" (size 3), the '%' at index 1 has 1 +
        // 2 >= 3, so the text is refused.
        if (c == '%' && (i + 2 >= text.size() || hexValue(text[i + 1]) < 0 || hexValue(text[i + 2]) < 0))
            return std::nullopt;
    }
    std::size_t const colon = text.find(':');
    std::size_t const slash = text.find('/');
    // A colon before any '/' ends a scheme, which must be non-empty and start with a letter; in
    // "a/b:c" the colon belongs to no scheme.
    if (colon != std::string::npos && (slash == std::string::npos || colon < slash)) {
        if (colon == 0 || !std::isalpha(static_cast<unsigned char>(text[0])))
            return std::nullopt;
    }
    return NSURL(text);
}

NSURL NSURL::fileURLWithPath(std::string const& path)
{
    std::string absolute = path;
    if (absolute.empty() || absolute[0] != '/') {
        char cwd[PATH_MAX];
        // If the working directory can't be read, the relative path is joined to the root.
        std::string base = getcwd(cwd, sizeof cwd) ? cwd : "/";
        if (base.back() != '/')
            base += '/';
        absolute = base + absolute;
    }
    struct stat st{};
    if (absolute.back() != '/' && ::stat(absolute.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
        absolute += '/';
    static char const digits[] = "0123456789ABCDEF";
    std::string text = "file://";
    // Every byte but the unreserved characters and '/' becomes '%' and two uppercase hex digits: a
    // space gives "%20", and the UTF-8 bytes 0xC3 0xA9 give "%C3%A9".
    for (unsigned char c : absolute) {
        if (isUnreserved(c) || c == '/') {
            text += static_cast<char>(c);
        } else {
            text += '%';
            text += digits[c >> 4];
            text += digits[c & 15];
        }
    }
    return NSURL(std::move(text));
}

std::optional<std::string> NSURL::fileSystemRepresentation() const
{
    std::string const prefix = "file://";
    if (m_text.size() < prefix.size())
        return std::nullopt;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(m_text[i])) != prefix[i])
            return std::nullopt;
    std::size_t const pathStart = m_text.find('/', prefix.size());
    if (pathStart == std::string::npos)
        return std::nullopt;
    std::string const host = m_text.substr(prefix.size(), pathStart - prefix.size());
    if (!host.empty() && host != "localhost")
        return std::nullopt;
    std::string encoded = m_text.substr(pathStart);
    encoded = encoded.substr(0, encoded.find_first_of("?#"));
    std::string path;
    for (std::size_t i = 0; i < encoded.size(); ++i) {
        if (encoded[i] == '%') {
            // "%2F" decodes to 2 * 16 + 15 = 47, a '/'; a decoded NUL gives no value.
            char const byte = static_cast<char>(hexValue(encoded[i + 1]) * 16 + hexValue(encoded[i + 2]));
            if (byte == '\0')
                return std::nullopt;
            path += byte;
            i += 2;
        } else {
            path += encoded[i];
        }
    }
    // "/tmp/" becomes "/tmp", while "/" stays as it is.
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

} // namespace platform::foundation
