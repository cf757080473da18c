#include "gp/cropper/StringCropper.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <stdexcept>

using ZV::GP::StringCropper;

namespace {

// 10 pixels per code point; the fitting measure gives the byte offset of code point floor(x / 10)
// (or ceil(x / 10) when rounding up), the end of the text at most.
int codePoints(const char* s, std::size_t bytes)
{
    int n = 0;
    for (std::size_t i = 0; i < bytes; ++i)
        n += (static_cast<unsigned char>(s[i]) & 0xC0) != 0x80;
    return n;
}

int measure(const char* s)
{
    return 10 * codePoints(s, std::strlen(s));
}

int offsetOfCodePoint(const char* s, int index)
{
    const std::size_t size = std::strlen(s);
    std::size_t i = 0;
    for (int n = 0; i < size; ++i) {
        if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80 && n++ == index)
            return static_cast<int>(i);
    }
    return static_cast<int>(size);
}

int fitDown(const char* s, int x)
{
    return offsetOfCodePoint(s, x / 10);
}

int fitUp(const char* s, int x)
{
    return offsetOfCodePoint(s, (x + 9) / 10);
}

// Sets an environment variable for its lifetime.
class EnvironmentOverride {
public:
    EnvironmentOverride(const char* name, const char* value) : m_name(name)
    {
        if (const char* old = std::getenv(name))
            m_old = old;
        setenv(name, value, 1);
    }
    ~EnvironmentOverride()
    {
        if (m_old)
            setenv(m_name, m_old->c_str(), 1);
        else
            unsetenv(m_name);
    }

private:
    const char* m_name;
    std::optional<std::string> m_old;
};

struct Example {
    const char* text;
    int width;
    const char* insert;
    const char* expected;
};

void expectExamples(StringCropper::eCropMode mode, std::initializer_list<Example> examples,
                    const StringCropper::FitMeasure& fit = fitDown, StringCropper::AbbreviationMap abbreviations = {})
{
    for (const Example& e : examples) {
        SCOPED_TRACE(std::string(e.text) + " in " + std::to_string(e.width) + " with " + e.insert);
        const StringCropper cropper(mode, e.insert, abbreviations);
        EXPECT_EQ(cropper.cropString(e.text, e.width, measure, fit), e.expected);
    }
}

TEST(StringCropper, Append)
{
    expectExamples(StringCropper::eAppend, {
        {"abcdefghij", 60, "...", "abc..."},
        {"abcdefghij", 65, "...", "abc..."},
        {"abcdefghij", 100, "...", "abcdefghij"},
        {"abcdefghij", 20, "...", "ab"},  // the insert text alone is too wide: dropped
        {"abcdefghij", 30, "...", "..."},
        {"\xc3\xa4\xc3\xb6\xc3\xbc\xc3\x9f\xc3\xa9\xc3\xa8", 40, "\xe2\x80\xa6", "\xc3\xa4\xc3\xb6\xc3\xbc\xe2\x80\xa6"},
    });
    // A fitting measure that overshoots makes the cut step back.
    expectExamples(StringCropper::eAppend, {
        {"abcdefghij", 65, "...", "abc..."},
        {"\xe2\x82\xac\xe2\x82\xac\xe2\x82\xac\xe2\x82\xac", 35, ".", "\xe2\x82\xac\xe2\x82\xac."},
    }, fitUp);
}

TEST(StringCropper, Prepend)
{
    expectExamples(StringCropper::ePrepend, {
        {"abcdefghij", 60, "...", "...hij"},
        {"abcdefghij", 100, "...", "abcdefghij"},
        {"abcdefghij", 20, "...", "ij"},
        {"abcdefghij", 30, "...", "..."},
        {"\xc3\xa4\xc3\xb6\xc3\xbc\xc3\x9f", 30, "\xe2\x80\xa6", "\xe2\x80\xa6\xc3\xbc\xc3\x9f"},
    });
}

TEST(StringCropper, Path)
{
    expectExamples(StringCropper::ePath, {
        {"/aa/bb/cc/dd.txt", 100, "~", "/~/dd.txt"},         // 90 px, within 10 of the width
        {"/aa/bb/cc/dd.txt", 130, "~", "/~/cc/dd.txt"},      // one more folder at the end
        {"/aa/bb/cc/dd.txt", 150, "~", "/aa/~/cc/dd.txt"},   // then one at the start
        {"/aa/bb/cc/dd.txt", 160, "~", "/aa/bb/cc/dd.txt"},  // fits
        {"/aa/bb/", 60, "~", "/~/bb/"},                      // a final '/' is not a cut point
        {"abcdefghij", 60, "~", "~fghij"},                   // no folders: cut at the start
        {"/aa/bb/cc/dd.txt", 80, "~", "~/dd.txt"},           // even the shortest cut is too wide
        {"/aa/bb/cc/dd.txt", 60, "~~~~~~~~", "dd.txt"},      // the insert text alone is too wide
    });
}

TEST(StringCropper, PathWithFolderAliases)
{
    // The aliases come from the user's folders, read once on the first crop in this mode.
    {
        const EnvironmentOverride home("HOME", "/home/tester");
        const EnvironmentOverride config("XDG_CONFIG_HOME", "/nonexistent/config");
        ZV::GP::DETAIL::initFileNameAliasMap();
    }
    expectExamples(StringCropper::ePathAliases, {
        {"/home/tester/Documents/a.txt", 1000, "~", "[Documents]/a.txt"},
        {"/home/tester/notes.txt", 1000, "~", "[tester]/notes.txt"},
        {"/home/tester/Pictures/2024/summer/beach.png", 230, "~", "[Pictures]/~/beach.png"},
        // A longer folder that sorts after the text does not hide a shorter one that matches.
        {"/home/tester/a", 1000, "~", "[tester]/a"},
        {"/elsewhere/x", 1000, "~", "/elsewhere/x"},
    });
    EXPECT_EQ(ZV::GP::DETAIL::s_mapSymbolicFolders.at("/home/tester/Music"), "[Music]");
}

TEST(StringCropper, Shrink)
{
    expectExamples(StringCropper::eShrink, {
        {"Hello World", 60, "", "HlWrld"},
        {"Hello World", 100, "", "HelloWorld"},
        {"Hello, World!", 100, "", "HelloWorld"},
        {"Bleibe", 40, "", "Blbe"},         // the vowel pair after the first position
        {"Hello World", 30, "", "HlW"},     // finally cut to the width
        {"Hello World", 0, "", ""},
        {"Hello World", 110, "", "Hello World"},
    });
}

TEST(StringCropper, Shrink2)
{
    expectExamples(StringCropper::eShrink2, {
        {"good morning 2day", 70, "", "GdMr2dy"},  // the word with a digit is never cut
        {"good morning 2day", 150, "", "GoodMorning2day"},
        {"good morning 2day", 100, "", "GdMrnng2dy"},
        {"good morning", 120, "", "good morning"},
        {"good morning 2day", -5, "", ""},
    });
}

TEST(StringCropper, Shrink3)
{
    const StringCropper::AbbreviationMap abbreviations{{"International", "Intl"}, {"Business", "Bus"}};
    expectExamples(StringCropper::eShrink3, {
        {"International Business Machines", 220, "", "Intl Business Machines"},
        {"International Business Machines", 180, "", "Intl Bus Machines"},
        {"INTERNATIONAL fair", 100, "", "Intl fair"},
        {"INTERNATIONAL fair", 50, "", "IntFr"},  // then squeezed as Shrink2
    }, fitDown, abbreviations);
}

TEST(StringCropper, Shrink3ReplacesExactlyTheMatchedBytes)
{
    // Upper-casing pairs code points of different lengths: U+017F (two bytes) and 's' (one) both
    // give 'S', so a match can be shorter or longer than its long form.
    struct Row {
        const char* longForm;
        const char* abbreviation;
        const char* text;
        int width;
        const char* expected;
    };
    const Row rows[] = {
        // Shorter match: the cut must not land inside the "\xc3\xa9" after it, so that the next
        // search starts on a code-point boundary; nothing fits, so Shrink2 squeezes the result.
        {"\xc5\xbf", "Z", "s\xc3\xa9t\xc3\xa9 s\xc3\xbbr", 60, "ZtZr"},
        {"\xc5\xbf", "", "s\xc3\xa9t\xc3\xa9 s\xc3\xbbr", 70, "\xc3\xa9t\xc3\xa9 s\xc3\xbbr"},
        // Shorter match followed by more text: the byte after the match stays.
        {"\xc5\xbf\xc3\xa9", "Z", "s\xc3\xa9t\xc3\xa9 s\xc3\xbbr", 70, "Zt\xc3\xa9 s\xc3\xbbr"},
        // Longer match: no byte of it is left behind.
        {"so", "Z", "\xc5\xbfoda \xc5\xbfun", 70, "Zda \xc5\xbfun"},
        // Matches as long as the long form, in other case, twice.
        {"\xc3\xa9t\xc3\xa9", "E", "\xc3\x89T\xc3\x89 et \xc3\xa9t\xc3\xa9", 70, "E et E"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.longForm) + " -> " + row.abbreviation + " in " + row.text);
        const StringCropper cropper(StringCropper::eShrink3, "", {{row.longForm, row.abbreviation}});
        EXPECT_EQ(cropper.cropString(row.text, row.width, measure, fitDown), row.expected);
    }
}

TEST(StringCropper, Middle)
{
    expectExamples(StringCropper::eMiddle, {
        {"abcdefghij", 60, "...", "a...ij"},
        {"abcdefghij", 80, "...", "ab...hij"},
        {"abcdefghij", 100, "...", "abcdefghij"},
        {"abcdefghij", 20, "...", "ab"},  // the insert text is too wide: cut as Append
    });
}

TEST(StringCropper, Middle2)
{
    expectExamples(StringCropper::eMiddle2, {
        {"abcdefghij", 60, "...", "..ghij"},
        {"hello world", 70, "\xe2\x80\xa6", "he\xe2\x80\xa6orld"},
        {"abc defghijk", 90, "\xe2\x80\xa6", "abc\xe2\x80\xa6hijk"},  // the space before the cut goes
        {"abcdefghij", 100, "...", "abcdefghij"},
        {"abcdefghij", 0, "...", ""},
    });
}

TEST(StringCropper, NoneAndUnknownModesKeepTheText)
{
    for (int mode : {0, 42, -1}) {
        const StringCropper cropper(static_cast<StringCropper::eCropMode>(mode), "...");
        EXPECT_EQ(cropper.cropString("abcdefghij", 10, measure, fitDown), "abcdefghij");
    }
    EXPECT_EQ(StringCropper().cropString("abc", 0, {}, {}), "abc");
}

TEST(StringCropper, EmptyTextStaysEmptyInEveryMode)
{
    for (int mode = 0; mode <= 9; ++mode) {
        const StringCropper cropper(static_cast<StringCropper::eCropMode>(mode), "...");
        EXPECT_EQ(cropper.cropString("", 50, measure, fitDown), "") << "mode " << mode;
    }
}

TEST(StringCropper, Failures)
{
    // A fitting measure that lands inside a code point leads the backward step to its middle.
    const StringCropper append(StringCropper::eAppend, "...");
    const auto insideEuro = [](const char*, int) { return 2; };
    try {
        append.cropString("a\xe2\x82\xac" "bcdefg", 30, measure, insideEuro);
        FAIL();
    } catch (const std::out_of_range& e) {
        EXPECT_STREQ(e.what(), "Invalid UTF-8 sequence encountered while trying to encode UTF-32 character");
    }
    EXPECT_THROW(append.cropString("abc", 10, {}, fitDown), std::bad_function_call);

    // A fitting measure answering outside the text is kept inside it.
    const auto wild = [](const char*, int x) { return x < 50 ? -7 : 1000; };
    EXPECT_EQ(append.cropString("abcdefghij", 60, measure, wild), "abc...");
    EXPECT_EQ(StringCropper(StringCropper::eMiddle, "-").cropString("abcdefghij", 50, measure, wild), "-");
}

TEST(StringCropper, AbbreviationsLongestFirst)
{
    const StringCropper::AbbreviationMap map{{"ab", "1"}, {"abc", "2"}, {"b", "3"}, {"aa", "4"}};
    std::vector<std::string> keys;
    for (const auto& entry : map)
        keys.push_back(entry.first);
    EXPECT_EQ(keys, (std::vector<std::string>{"abc", "aa", "ab", "b"}));
}

} // namespace
