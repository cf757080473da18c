#pragma once
// Cocoa URLs, as far as the pasteboard and the panels use them: made from URL text or from a
// file path, read back as absolute text or as a file-system path. A value type here (NSURL is an
// immutable object on macOS; copies behave the same).
//
// Every operation runs on the calling thread, never blocks and is safe on any thread.

#include <optional>
#include <string>

namespace platform::foundation {

class NSURL {
public:
    // [NSURL URLWithString:]: no value when the text is not a URL: empty, holding a blank,
    // control or non-ASCII character, a '%' not followed by two hexadecimal digits, or a scheme
    // that does not start with a letter.
    static std::optional<NSURL> URLWithString(std::string const& text);
    // [NSURL fileURLWithPath:]: "file://" and the path percent-encoded (RFC 3986 section 2.1:
    // every byte but the unreserved characters and '/'); a relative path is taken from the
    // working directory; an existing directory gets a final '/'.
    static NSURL fileURLWithPath(std::string const& path);

    // [url absoluteString]: the URL text.
    std::string const& absoluteString() const { return m_text; }
    // [url fileSystemRepresentation]: the percent-decoded path of a "file:" URL with an empty or
    // "localhost" host, without a final '/' (except for "/" itself); no value for any other URL
    // and for a path that decodes to a NUL byte.
    std::optional<std::string> fileSystemRepresentation() const;

private:
    explicit NSURL(std::string text) : m_text(std::move(text)) {}
    std::string m_text;
};

} // namespace platform::foundation
