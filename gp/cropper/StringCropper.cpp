/*
 * Implements the UTF-8 stepping helpers, the clamped fitting offset, the abbreviation order, the
 * mode dispatch and the modes that keep a start, an end or both. cropString copies the text,
 * builds one Measures with the width, the insert text and its measured width, and hands it to the
 * chosen mode; the path mode falls back on cropStringPrepend. The modes take a first byte offset
 * from the caller's fitting measure, then move it code point by code point while measuring whole
 * candidate strings with the width measure.
 */
#include "gp/cropper/StringCropper.h"

#include "gp/cropper/CropperText.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace ZV::GP {

namespace DETAIL {

namespace {
bool isContinuation(char c)
{
    // Continuation bytes have the form 10xxxxxx.
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// The bytes a lead byte announces; 0 for a byte that cannot start a sequence.
std::size_t announcedLength(char c)
{
    const auto b = static_cast<unsigned char>(c);
    // From the lead byte's high bits: 0xxxxxxx is 1, 110xxxxx is 2, 1110xxxx is 3 and 11110xxx is
    // 4. Anything else, continuation bytes included, is 0.
    if (b < 0x80)
        return 1;
    if ((b & 0xE0) == 0xC0)
        return 2;
    if ((b & 0xF0) == 0xE0)
        return 3;
    if ((b & 0xF8) == 0xF0)
        return 4;
    return 0;
}
} // namespace

std::size_t stepBack(const std::string& s, std::size_t p)
{
    std::size_t q = p - 1;
    // Walks back over continuation bytes, but never below 0.
    while (q > 0 && isContinuation(s[q]))
        --q;
    // For "é" (C3 A9) with p = 2, q stops at 0, and the announced 2 equals p - q. A stray
    // continuation byte at 0 announces 0 and throws.
    if (announcedLength(s[q]) != p - q)
        throw std::out_of_range("Invalid UTF-8 sequence encountered while trying to encode UTF-32 character");
    return q;
}

std::size_t stepForward(const std::string& s, std::size_t p)
{
    // The max with 1 makes an invalid lead byte advance one byte; the min keeps a truncated
    // sequence at the text's end.
    return std::min(s.size(), p + std::max<std::size_t>(announcedLength(s[p]), 1));
}

std::size_t countCodePoints(const std::string& s, std::size_t begin, std::size_t end)
{
    return std::count_if(s.begin() + begin, s.begin() + end, [](char c) { return !isContinuation(c); });
}

} // namespace DETAIL

std::size_t StringCropper::Measures::fitOffset(const std::string& s, int x) const
{
    const int offset = fit(s.c_str(), x);
    // A measure returning a negative offset or one past the text is clamped to [0, size].
    return static_cast<std::size_t>(std::clamp(offset, 0, static_cast<int>(s.size())));
}

bool StringCropper::AbbreviationCompare::operator()(const std::string& a, const std::string& b) const
{
    // Size decides first, so "abcd" sorts before "abc"; strings of equal length are ordered by
    // unsigned bytes.
    if (a.size() != b.size())
        return a.size() > b.size();
    return std::memcmp(a.data(), b.data(), a.size()) < 0;
}

StringCropper::StringCropper(eCropMode mode, const CharSequence<char>& insertText)
    : m_mode(mode), m_insertText(insertText.str())
{
}

StringCropper::StringCropper(eCropMode mode, const CharSequence<char>& insertText, AbbreviationMap abbreviations)
    : m_mode(mode), m_insertText(insertText.str()), m_abbreviations(std::move(abbreviations))
{
}

std::string StringCropper::cropString(const CharSequence<char>& text, int width, const WidthMeasure& measure,
                                      const FitMeasure& fit) const
{
    if (text.empty())
        return {};
    const std::string s = text.str();
    // The mode check comes before the measures are used, so eNone returns the text even with empty
    // measures.
    if (m_mode < eAppend || m_mode > eMiddle2)
        return s;
    if (!measure || !fit)
        throw std::bad_function_call();
    // The insert text is measured once, and every mode reads that width from Measures.
    const Measures m{width, m_insertText, measure(m_insertText.c_str()), measure, fit};
    switch (m_mode) {
    case eAppend:
        return cropStringAppend(s, m);
    case ePrepend:
        return cropStringPrepend(s, m);
    case ePath:
    case ePathAliases:
        return cropStringPath(s, m);
    case eShrink:
        return cropStringShrink(s, m);
    case eShrink2:
        return cropStringShrink2(s, m);
    case eShrink3:
        return cropStringShrink3(s, m);
    case eMiddle:
        return cropStringMiddle(s, m);
    // Only eMiddle2 can reach this, because the range check above excludes every other value.
    default:
        return cropStringMiddle2(s, m);
    }
}

std::string StringCropper::cropStringAppend(const std::string& text, const Measures& m) const
{
    if (m.fits(text))
        return text;
    // An insert text wider than the width is dropped, and the text is just cut.
    const int insertWidth = m.insertWidth <= m.width ? m.insertWidth : 0;
    std::size_t p = m.fitOffset(text, m.width - insertWidth);
    if (insertWidth == 0)
        return text.substr(0, p);

    const auto withInsert = [&](std::size_t end) { return text.substr(0, end) + m.insert; };
    bool steppedBack = false;
    // The fitting offset is only an estimate, so the code steps back until text and insert fit. If
    // no step back was needed, it steps forward while the result still fits, to use the spare
    // room. At p = 0 the insert text alone is returned, even if it is too wide.
    while (p > 0 && !m.fits(withInsert(p))) {
        p = DETAIL::stepBack(text, p);
        steppedBack = true;
    }
    if (!steppedBack) {
        while (p < text.size()) {
            const std::size_t longer = DETAIL::stepForward(text, p);
            if (!m.fits(withInsert(longer)))
                break;
            p = longer;
        }
    }
    return withInsert(p);
}

std::string StringCropper::cropStringPrepend(const std::string& text, const Measures& m) const
{
    const int textWidth = m.widthOf(text);
    if (textWidth <= m.width)
        return text;
    const int insertWidth = m.insertWidth <= m.width ? m.insertWidth : 0;
    // Text 100 px, width 40 and insert 10 give pixel 50: the end from there leaves room for the
    // insert. The loop then moves forward until the candidate fits; if none fits, the insert text
    // alone is returned.
    std::size_t p = m.fitOffset(text, std::max(0, textWidth - m.width - insertWidth));
    if (insertWidth == 0)
        return text.substr(p);
    for (; p < text.size(); p = DETAIL::stepForward(text, p)) {
        std::string candidate = m.insert + text.substr(p);
        if (m.fits(candidate))
            return candidate;
    }
    return m.insert;
}

std::string StringCropper::cropStringMiddle(const std::string& text, const Measures& m) const
{
    if (m.fits(text))
        return text;
    // An insert text wider than the width goes to cropStringAppend, which drops it.
    if (m.insertWidth > m.width)
        return cropStringAppend(text, m);
    const int textWidth = m.widthOf(text);
    // The room left by the insert is split in half. With width 40, insert 10 and text 100, the
    // head ends at pixel 15 and the tail starts at pixel 75, leaving 25 px. The tail is then
    // trimmed from its front until the result fits.
    const std::string head = text.substr(0, m.fitOffset(text, std::max(0, (m.width - m.insertWidth) / 2)));
    std::string tail = text.substr(m.fitOffset(text, std::max(0, textWidth - (m.width + m.insertWidth) / 2)));
    std::string candidate = head + m.insert + tail;
    while (!m.fits(candidate) && !tail.empty()) {
        tail.erase(0, DETAIL::stepForward(tail, 0));
        candidate = head + m.insert + tail;
    }
    // If the head and insert alone are too wide, the tail is emptied and the result may still not
    // fit.
    return candidate;
}

std::string StringCropper::cropStringMiddle2(const std::string& text, const Measures& m) const
{
    const int width = std::max(m.width, 0);
    const int textWidth = m.widthOf(text);
    if (textWidth <= width)
        return text;

    // These are counts of code points, not bytes: the prefix fits half the width and the suffix
    // lies in the text's last half width. At least 4 code points are kept at the end, and a text
    // shorter than that splits at 0.
    const auto n = static_cast<long>(DETAIL::countCodePoints(text, 0, text.size()));
    const auto prefix = static_cast<long>(DETAIL::countCodePoints(text, 0, m.fitOffset(text, std::max(width / 2, 1))));
    const auto suffix = static_cast<long>(
        DETAIL::countCodePoints(text, m.fitOffset(text, std::max(textWidth - width / 2, 1)), text.size()));
    const long kept = std::max(4L, suffix);
    const long split = n < kept ? 0 : std::min(prefix, n - kept);

    std::size_t splitOffset = 0;
    // Turns the code point count of the split into a byte offset.
    for (long i = 0; i < split; ++i)
        splitOffset = DETAIL::stepForward(text, splitOffset);
    std::string left = text.substr(0, splitOffset);
    std::string right = text.substr(splitOffset);
    std::string insert = m.insert;

    const auto count = [](const std::string& s) { return static_cast<long>(DETAIL::countCodePoints(s, 0, s.size())); };
    // Shortens one code point at a time until the result fits or left, insert and right are all
    // empty.
    while (count(left) + count(right) + count(insert) >= 1) {
        if (m.widthOf(left + insert + right) <= width)
            break;
        const long l = count(left);
        const long r = count(right);
        const long i = count(insert);
        const long t = l + r;
        // The insert text is shortened from its end only once little text is left: 3 or more
        // insert code points with 7 or fewer kept, 2 or more with 3 or fewer kept, or 1 or more
        // with 2 or fewer kept.
        if ((i >= 3 && t <= 7) || (i >= 2 && t <= 3) || (i >= 1 && t <= 2))
            insert.erase(DETAIL::stepBack(insert, insert.size()));
        else if (l < r && (r > 4 || l < 1))
            right.erase(0, DETAIL::stepForward(right, 0));
        else
            left.erase(DETAIL::stepBack(left, left.size()));
    }
    // Spaces at the cut edges are removed: the end of the left part and the start of the right
    // part. A right part of only spaces is erased entirely.
    while (!left.empty() && left.back() == ' ')
        left.pop_back();
    right.erase(0, right.find_first_not_of(' ') == std::string::npos ? right.size() : right.find_first_not_of(' '));
    return left + insert + right;
}

} // namespace ZV::GP
