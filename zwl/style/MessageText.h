#pragma once
// How style-sheet messages show text that comes from a sheet: a name is quoted escaped and, when
// long, cut to a short piece; a whole message is kept to one line of bounded length. A hostile
// name (megabytes long, with NUL bytes, line breaks or terminal escapes) then never hides the
// reason of its message, cuts the message short where it becomes a C string, nor floods the
// messages of a load.

#include <cstddef>
#include <string>
#include <string_view>

namespace ZV::ZWL {

// Bytes of a name that a message quotes; a longer name is cut after them.
inline constexpr std::size_t sc_quotedNameBytes = 128;
// Bytes of a message text; a longer one keeps its beginning and its end.
inline constexpr std::size_t sc_maxMessageBytes = 512;
// Bytes of a line passed to the log sinks (file name, line and message text).
inline constexpr std::size_t sc_maxLogLineBytes = 4 * sc_maxMessageBytes;

// The name with '\' doubled and control bytes (NUL, line breaks, escape, 0x1C to 0x1F, DEL), the
// two bytes of each C1 control (U+0080 to U+009F) and bytes that are no part of a well-formed
// UTF-8 character (overlong forms, surrogates, past U+10FFFF, cut short) written as "\xHH"; a
// name over sc_quotedNameBytes is cut there, never inside a character, and followed by
// "... (N bytes)".
std::string nameInMessage(std::string_view name);
// The same in double quotes, a '"' in it preceded by '\': "name" or "beginning"... (N bytes).
std::string quoteName(std::string_view name);

// The message with those bytes written as "\xHH" and, when it is longer than maxBytes, its
// middle replaced by " ... " (the cuts never inside a character).
std::string boundMessage(std::string_view message, std::size_t maxBytes = sc_maxMessageBytes);

} // namespace ZV::ZWL
