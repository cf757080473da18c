/*
 * Reads UTF-8 lead bytes and code points, and marks break characters. breakLines walks the text
 * once, keeping the current line start (the last entry of starts) and the last break candidate. At
 * each code point it asks the callback for the width from the line start through that code point.
 * An overflow pushes a new start at the candidate, or at the code point itself when the line has
 * no candidate.
 */
#include "zwl/widgets/LineBreaking.h"

namespace ZV::ZWL::DETAIL {

std::size_t utf8SequenceLength(unsigned char lead)
{
    // ASCII and stray continuation bytes both count as 1. Any lead from 0xF0 up counts as 4.
    if (lead < 0xC0)
        return 1;
    if (lead < 0xE0)
        return 2;
    if (lead < 0xF0)
        return 3;
    return 4;
}

char32_t codePointAt(std::string_view text, std::size_t position)
{
    auto const lead = static_cast<unsigned char>(text[position]);
    std::size_t const length = utf8SequenceLength(lead);
    // A single byte, or a sequence cut off by the end of the text, is returned as its lead byte.
    if (length == 1 || position + length > text.size())
        return lead;
    // Indexed by sequence length: the mask keeps the lead's payload bits, and each continuation
    // byte adds its low six bits.
    static constexpr unsigned char kLeadMask[] = {0, 0, 0x1F, 0x0F, 0x07};
    char32_t codePoint = lead & kLeadMask[length];
    for (std::size_t i = 1; i < length; ++i)
        codePoint = (codePoint << 6) | (static_cast<unsigned char>(text[position + i]) & 0x3F);
    return codePoint;
}

bool isBreakCharacter(char32_t codePoint)
{
    return codePoint == U' ' || codePoint == U'-' || codePoint == U'/' || codePoint == U'\\' || codePoint == U'\t';
}

bool canLineBreakAt(std::string_view text, std::size_t position)
{
    if (position >= text.size())
        return false;
    std::size_t const next = position + utf8SequenceLength(static_cast<unsigned char>(text[position]));
    // A code point that reaches the end of the text is never a candidate, so a text never ends
    // with an empty wrapped line.
    if (next >= text.size())
        return false;
    return isBreakCharacter(codePointAt(text, position)) && !isBreakCharacter(codePointAt(text, next));
}

std::vector<std::size_t> breakLines(std::string_view text, int available, TextWidthMeasure const& width)
{
    std::vector<std::size_t> starts{0};
    std::size_t candidate = 0;
    std::size_t position = 0;
    while (position < text.size()) {
        std::size_t const next = position + utf8SequenceLength(static_cast<unsigned char>(text[position]));
        // A line feed stays at the end of its line. The next line starts after it, and the
        // candidate moves there too.
        if (text[position] == '\n') {
            starts.push_back(next);
            candidate = next;
        } else if (width(starts.back(), next) > available) {
            // For "ab" in 5 units at 10 per code point, 'a' overflows with candidate 0 at start 0,
            // so 0 is pushed, giving an empty line. Then 'b' overflows, and 1 is pushed. The
            // result {0, 0, 1, 2} is "", "a", "b".
            if (candidate == starts.back()) {
                // No break candidate in this line: the code point that does not fit begins the next.
                candidate = position;
            } else {
                // The break character stays at the end of the previous line.
                candidate += utf8SequenceLength(static_cast<unsigned char>(text[candidate]));
            }
            starts.push_back(candidate);
        }
        // Updated after the overflow check, so a break character that overflows can still serve as
        // the candidate for the line it starts.
        if (canLineBreakAt(text, position))
            candidate = position;
        position = next;
    }
    // The closing entry: an empty text yields {0, 0}, which is one empty line.
    starts.push_back(text.size());
    return starts;
}

} // namespace ZV::ZWL::DETAIL
