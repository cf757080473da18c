#include "commons/string/Utf8Iterator.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

using zv::string::utf8_iterator;

namespace {

struct Step {
    char32_t codePoint;
    std::size_t length;
};

std::vector<Step> walk(const char* text, std::int32_t mode)
{
    std::vector<Step> steps;
    for (utf8_iterator it(text, mode); !it.at_end(); ++it)
        steps.push_back({*it, it.length()});
    return steps;
}

// Copies the text into a buffer of exactly its size, so that reading past its NUL is caught.
std::unique_ptr<char[]> exact(const char* text)
{
    const std::size_t size = std::strlen(text) + 1;
    auto buffer = std::make_unique<char[]>(size);
    std::memcpy(buffer.get(), text, size);
    return buffer;
}

void expectSteps(const std::vector<Step>& actual, const std::vector<Step>& expected)
{
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(actual[i].codePoint, expected[i].codePoint) << "step " << i;
        EXPECT_EQ(actual[i].length, expected[i].length) << "step " << i;
    }
}

TEST(Utf8Iterator, WalksEachMode)
{
    struct Case {
        const char* name;
        const char* text;
        std::int32_t mode;
        std::vector<Step> steps;
    };
    const Case cases[] = {
        {"plain precomposed", "a\xc3\xa9", utf8_iterator::ePlain, {{U'a', 1}, {0xE9, 2}}},
        {"plain keeps marks apart", "e\xcc\x81", utf8_iterator::ePlain, {{U'e', 1}, {0x301, 2}}},
        {"plain four bytes", "\xf0\x9f\x98\x80!", utf8_iterator::ePlain, {{0x1F600, 4}, {U'!', 1}}},
        {"nfc composes", "e\xcc\x81x", utf8_iterator::eNFC, {{0xE9, 3}, {U'x', 1}}},
        {"nfc two marks", "a\xcc\x8a\xcc\x81", utf8_iterator::eNFC, {{0x1FB, 5}}},  // a, ring, acute
        // A base and five marks: the base and the first three marks are one step (o, circumflex
        // and acute compose; the tilde is consumed). The fourth mark is read as a code point of
        // its own, and as a base it takes the fifth mark with it.
        {"nfc five marks", "o\xcc\x82\xcc\x81\xcc\x83\xcc\x84\xcc\x85", utf8_iterator::eNFC,
         {{0x1ED1, 7}, {0x304, 4}}},
        {"nfc mark outside the block", "a\xe2\x83\x97", utf8_iterator::eNFC, {{U'a', 1}, {0x20D7, 3}}},
        {"nfc uncomposable mark consumed", "q\xcc\x81z", utf8_iterator::eNFC, {{U'q', 3}, {U'z', 1}}},
        {"nfd first of decomposition", "\xc3\xa9" "a", utf8_iterator::eNFD, {{U'e', 2}, {U'a', 1}}},
        {"nfd undecomposable", "\xe2\x82\xac", utf8_iterator::eNFD, {{0x20AC, 3}}},
        {"empty", "", utf8_iterator::eNFC, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto text = exact(c.text);
        expectSteps(walk(text.get(), c.mode), c.steps);
    }
}

TEST(Utf8Iterator, NullTextIsAtTheEnd)
{
    for (std::int32_t mode : {0, 1, 2}) {
        const utf8_iterator it(nullptr, mode);
        EXPECT_TRUE(it.at_end());
        EXPECT_EQ(it.length(), 0u);
        EXPECT_EQ(it, utf8_iterator());
    }
}

TEST(Utf8Iterator, InvalidSequenceEndsTheWalkAtTheBadByte)
{
    struct Case {
        const char* text;
        std::size_t validBytes;  // one code point per byte before the bad one
    };
    const Case cases[] = {
        {"ab\xff" "cd", 2}, {"ab\xc3", 2}, {"ab\xe2\x82", 2}, {"ab\xf0\x9f\x98", 2},
        {"ab\x80", 2},       {"ab\xc3(", 2}, {"abe\xcc", 3},  // a truncated mark ends NFC's fold, then the walk
    };
    for (const Case& c : cases) {
        for (std::int32_t mode : {0, 1, 2}) {
            SCOPED_TRACE(std::string(c.text) + " mode " + std::to_string(mode));
            const auto buffer = exact(c.text);
            utf8_iterator it(buffer.get(), mode);
            std::size_t steps = 0;
            for (; !it.at_end(); ++it)
                ++steps;
            EXPECT_EQ(it.length(), 0u);
            EXPECT_EQ(steps, c.validBytes);
            EXPECT_EQ(it.position(), buffer.get() + c.validBytes);
        }
    }
}

TEST(Utf8Iterator, WalksBoundedRanges)
{
    const char* text = "x\xc3\xa9yz";
    const utf8_iterator end(text + 4);  // at "z"
    std::u32string seen;
    for (utf8_iterator it(text); it != end; ++it)
        seen.push_back(*it);
    EXPECT_EQ(seen, U"x\u00e9y");
}

} // namespace
