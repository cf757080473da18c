#pragma once
// Word wrapping of a multiline text into a pixel width. The text must be valid UTF-8 without
// control characters other than line feed (MultilineText filters it so). Positions are byte
// offsets into the text, always on code-point boundaries.

#include <cstddef>
#include <functional>
#include <string_view>
#include <vector>

namespace ZV::ZWL::DETAIL {

// The width of the bytes [begin, end) of the text, in logical units.
using TextWidthMeasure = std::function<int(std::size_t begin, std::size_t end)>;

// Space, hyphen-minus, solidus, reverse solidus and tab end a word.
bool isBreakCharacter(char32_t codePoint);

// A line may break after the code point at `position`: it is a break character and the next
// code point is none, so that a run of break characters breaks only after its last one. Never
// at the last code point or the end of the text.
bool canLineBreakAt(std::string_view text, std::size_t position);

// The line starts of the text wrapped into `available` units: the first entry is 0, the last
// is the text's size, so the number of lines is the size of the result minus 1. A line feed
// ends a line; a line that would grow wider than `available` breaks after its last break
// candidate, or before the code point that does not fit when it has none. A code point wider
// than `available` at the start of a line leaves an empty line before it; breaking never loops.
std::vector<std::size_t> breakLines(std::string_view text, int available, TextWidthMeasure const& width);

// The byte length of the UTF-8 sequence that starts with `lead` (1 for a stray byte).
std::size_t utf8SequenceLength(unsigned char lead);

// The code point at `position` (the text must hold a whole sequence there).
char32_t codePointAt(std::string_view text, std::size_t position);

} // namespace ZV::ZWL::DETAIL
