#include "zwl/widgets/LineBreaking.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ZV::ZWL::DETAIL {
namespace {

// Every code point is 10 units wide: widths count code points.
int monospace(std::string_view text, std::size_t begin, std::size_t end)
{
    int width = 0;
    for (std::size_t p = begin; p < end; p += utf8SequenceLength(static_cast<unsigned char>(text[p])))
        width += 10;
    return width;
}

std::vector<std::string> wrap(std::string const& text, int available)
{
    std::vector<std::size_t> const starts = breakLines(text, available, [&](std::size_t b, std::size_t e) { return monospace(text, b, e); });
    std::vector<std::string> lines;
    for (std::size_t i = 0; i + 1 < starts.size(); ++i)
        lines.push_back(text.substr(starts[i], starts[i + 1] - starts[i]));
    return lines;
}

using Lines = std::vector<std::string>;

TEST(LineBreaking, WrapsAtTheLastBreakCandidateOrBeforeTheCodePointThatDoesNotFit)
{
    struct Case {
        char const* text;
        int available;
        Lines lines;
    } const cases[] = {
        // "one" and the space fit, the following "t" does not.
        {"one two", 40, {"one ", "two"}},
        // No break character: after the third letter.
        {"abcdef", 30, {"abc", "def"}},
        // A run of break characters breaks only after its last one.
        {"a--b", 30, {"a--", "b"}},
        {"a/\\b", 30, {"a/\\", "b"}},
        // Line feeds end lines and stay at the end of theirs.
        {"ab\ncd", 100, {"ab\n", "cd"}},
        {"ab\n", 100, {"ab\n", ""}},
        // A tab is a break character too.
        {"ab\tcd", 30, {"ab\t", "cd"}},
        // The whole text fits.
        {"one two", 1000, {"one two"}},
        // An empty text is one empty line.
        {"", 100, {""}},
        // UTF-8: code points, not bytes, are measured and kept whole.
        {"\xC3\xA4\xC3\xB6\xC3\xBC\xC3\x9F", 20, {"\xC3\xA4\xC3\xB6", "\xC3\xBC\xC3\x9F"}},
    };
    for (Case const& c : cases)
        EXPECT_EQ(wrap(c.text, c.available), c.lines) << c.text << " in " << c.available;
}

TEST(LineBreaking, ACodePointWiderThanTheWidthLeavesAnEmptyLineAndNeverLoops)
{
    EXPECT_EQ(wrap("ab", 5), (Lines{"", "a", "b"}));
    EXPECT_EQ(wrap("ab", 0), (Lines{"", "a", "b"}));
    EXPECT_EQ(wrap("ab", -1000), (Lines{"", "a", "b"}));
}

TEST(LineBreaking, BreakCandidates)
{
    struct Case {
        char const* text;
        std::size_t position;
        bool can;
    } const cases[] = {
        {"a b", 1, true},   {"a  b", 1, false}, {"a  b", 2, true}, {"a -b", 1, false}, {"a- b", 1, false},
        {"a b", 0, false},  {"a ", 1, false},   {"a b", 3, false}, {"a\tb", 1, true},  {"a\t b", 1, false},
        {"a\\b", 1, true},  {"a/b", 1, true},
    };
    for (Case const& c : cases)
        EXPECT_EQ(canLineBreakAt(c.text, c.position), c.can) << c.text << " at " << c.position;
}

} // namespace
} // namespace ZV::ZWL::DETAIL
