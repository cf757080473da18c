// Shrink modes: the text is squeezed step by step (spaces, punctuation, doubled letters,
// vowels, abbreviations) until it fits.

#include "gp/cropper/CropperText.h"

#include "gp/string/StringUtil.h"

#include <algorithm>
#include <vector>

namespace ZV::GP {

namespace {

const char* const s_DoubleVocals[] = {"ei", "ie", "ou", "ue"};
// The vowels in the order they are removed. Each is removed everywhere except at index 0, which
// keeps a word's first letter.
const char s_Vocals[] = "eaiou";

bool isAsciiAlnum(char c)
{
    // ASCII only, so keepAsciiAlnum drops every byte of a multibyte UTF-8 character along with
    // punctuation.
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

void keepAsciiAlnum(std::string& s)
{
    s.erase(std::remove_if(s.begin(), s.end(), [](char c) { return !isAsciiAlnum(c); }), s.end());
}

void collapseRuns(std::string& s)
{
    // std::unique removes only adjacent repeats: "coffee" becomes "cofe".
    s.erase(std::unique(s.begin(), s.end()), s.end());
}

// Removes every c except at position 0.
void removeAfterFirst(std::string& s, char c)
{
    // The size guard keeps begin() + 1 within an empty string.
    if (s.size() > 1)
        s.erase(std::remove(s.begin() + 1, s.end(), c), s.end());
}

// The bytes of the case-insensitive match of longForm at pos. The match pairs code points one to
// one, but upper-casing joins code points of different lengths (U+017F and 's' both give 'S'),
// so its bytes are counted in the text, not taken from the long form.
std::size_t matchedLength(const std::string& s, std::size_t pos, const std::string& longForm)
{
    std::size_t end = pos;
    // Steps forward one code point in the text for each code point of the long form. stepForward
    // never passes the end, so the length stays within the text.
    for (std::size_t n = DETAIL::countCodePoints(longForm, 0, longForm.size()); n > 0; --n)
        end = DETAIL::stepForward(s, end);
    return end - pos;
}

std::string joined(const std::vector<std::string>& words)
{
    std::string s;
    for (const std::string& word : words)
        s += word;
    return s;
}

} // namespace

std::string StringCropper::cropStringShrink(const std::string& text, const Measures& m) const
{
    // A width below 1 gives an empty result, with no measuring.
    if (m.width < 1)
        return {};
    if (m.fits(text))
        return text;
    std::string s = text;
    // Spaces go first, then every byte that is not an ASCII letter or digit, then adjacent
    // repeats, each step measured before the next.
    s.erase(std::remove(s.begin(), s.end(), ' '), s.end());
    if (m.fits(s))
        return s;
    keepAsciiAlnum(s);
    if (m.fits(s))
        return s;
    collapseRuns(s);
    if (m.fits(s))
        return s;
    for (const char* pair : s_DoubleVocals) {
        // Each search restarts at 1, because an erase can join a new pair. "queue" loses "ue" at
        // 1, giving "que", then the new "ue" at 1, giving "q". A pair at index 0 is never removed.
        for (std::size_t pos = s.find(pair, 1); pos != std::string::npos; pos = s.find(pair, 1))
            s.erase(pos, 2);
        if (m.fits(s))
            return s;
    }
    for (const char* vowel = s_Vocals; *vowel; ++vowel) {
        removeAfterFirst(s, *vowel);
        if (m.fits(s))
            return s;
    }
    // The last resort is a plain cut at the fitting offset of the width, with no insert text.
    return s.substr(0, m.fitOffset(s, m.width));
}

std::string StringCropper::cropStringShrink2(const std::string& text, const Measures& m) const
{
    // A negative width counts as 0, so only texts measuring 0 or less fit.
    const int width = std::max(m.width, 0);
    const auto fits = [&](const std::string& s) { return m.widthOf(s) <= width; };
    if (fits(text))
        return text;

    std::vector<std::string> words;
    for (std::size_t begin = 0; begin < text.size();) {
        // std::min turns npos into the text's end. Runs of spaces yield empty spans that are
        // skipped, and begin = end + 1 past the end stops the loop.
        const std::size_t end = std::min(text.find(' ', begin), text.size());
        if (end > begin) {
            std::string word = text.substr(begin, end - begin);
            keepAsciiAlnum(word);
            // Upper-casing each word's first ASCII letter makes the joined text camel case: "foo
            // bar" becomes "FooBar".
            if (!word.empty() && word[0] >= 'a' && word[0] <= 'z')
                word[0] = static_cast<char>(word[0] - 'a' + 'A');
            words.push_back(std::move(word));
        }
        begin = end + 1;
    }
    std::string s = joined(words);
    if (fits(s))
        return s;

    for (std::string& word : words)
        collapseRuns(word);
    s = joined(words);
    if (fits(s))
        return s;

    for (std::string& word : words)
        for (const char* vowel = s_Vocals; *vowel; ++vowel)
            removeAfterFirst(word, *vowel);
    s = joined(words);
    if (fits(s))
        return s;

    // Words are cut to 5, then 4, 3 and 2 bytes, measured after each round. A word with a digit is
    // never cut, and the loop ends when n reaches 1.
    for (std::size_t n = 5; n >= 2; --n) {
        for (std::string& word : words) {
            const bool hasDigit = std::any_of(word.begin(), word.end(), [](char c) { return c >= '0' && c <= '9'; });
            if (!hasDigit && word.size() > n)
                word.resize(n);
        }
        s = joined(words);
        if (fits(s))
            return s;
    }
    return s.substr(0, m.fitOffset(s, width));
}

std::string StringCropper::cropStringShrink3(const std::string& text, const Measures& m) const
{
    const int width = std::max(m.width, 0);
    if (m.widthOf(text) <= width)
        return text;
    std::string s = text;
    // The map holds longer long forms first, so a long form is replaced before any shorter one it
    // contains.
    for (const auto& [longForm, abbreviation] : m_abbreviations) {
        if (longForm.empty())
            continue;  // an empty long form would be found everywhere, forever
        for (std::size_t pos = StringUtil::findPosOfSubStringNoCase(s, longForm, 0); pos != std::string::npos;
             pos = StringUtil::findPosOfSubStringNoCase(s, longForm, pos + abbreviation.size())) {
            s.replace(pos, matchedLength(s, pos, longForm), abbreviation);
            if (m.widthOf(s) <= width)
                return s;
        }
    }
    // When the whole table does not suffice, the abbreviated text is squeezed as in eShrink2.
    return cropStringShrink2(s, m);
}

} // namespace ZV::GP
