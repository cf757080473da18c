/*
 * Percent-decodes URI text byte by byte, discarding the whole result on the first malformed
 * escape.
 */
#include "gp/string/DecodeURI.h"

#include "gp/diagnostics/DebugTrace.h"

#include <fmt/format.h>

namespace ZV::GP::util {

namespace {

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    // Any byte that is not a hexadecimal digit gives -1, which callers treat as a failed escape.
    return -1;
}

// The "decodeURI" trace group is disabled, so nothing is written unless it is enabled.
void reportMalformed(const std::string& uri)
{
    DebugTrace::printLine("decodeURI", fmt::format("Warning: could not decode URI {}", uri));
}

} // namespace

std::string decodeURI(const std::string& uri)
{
    std::string out;
    out.reserve(uri.size());
    for (std::size_t i = 0; i < uri.size(); ++i) {
        const char c = uri[i];
        if (c == '%') {
            // Both digits must lie inside the text; high stays -1 otherwise, and low is read only
            // when high is valid.
            const int high = i + 2 < uri.size() ? hexValue(uri[i + 1]) : -1;
            const int low = high >= 0 ? hexValue(uri[i + 2]) : -1;
            if (low < 0) {
                reportMalformed(uri);
                return {};
            }
            // For "a%41+b", the escape at index 1 gives 4*16+1 = 0x41, i jumps to 3, and the loop
            // then turns the '+' into a blank.
            out.push_back(static_cast<char>(high * 16 + low));
            i += 2;
        } else {
            out.push_back(c == '+' ? ' ' : c);
        }
    }
    return out;
}

} // namespace ZV::GP::util
