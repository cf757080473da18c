/*
 * Checks the nil default's text form, and that random values match the version-4, RFC-variant
 * pattern; 100 draws must give 100 distinct texts, so any repeat fails the test.
 */
#include "gp/string/UUID.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>

namespace {

TEST(UUID, NilByDefault)
{
    EXPECT_EQ(ZV::GP::UUID().toString(), "00000000-0000-0000-0000-000000000000");
}

TEST(UUID, RandomOnesAreVersion4OfTheRfcVariant)
{
    const std::regex form("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");
    std::set<std::string> seen;
    for (int i = 0; i < 100; ++i) {
        ZV::GP::UUID id;
        id.generateRandom();
        const std::string text = id.toString();
        EXPECT_TRUE(std::regex_match(text, form)) << text;
        seen.insert(text);
    }
    EXPECT_EQ(seen.size(), 100u);
}

} // namespace
