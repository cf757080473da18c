// Property values: the boolean reading and the reading rule of the typed style getters.

#include "zwl/style/Property.h"

#include "zwl/style/PropertyNames.h"
#include "zwl/style/StyleTestSupport.h"

#include <gtest/gtest.h>

namespace ZV::ZWL {
namespace {

// Parses a sheet with one rule declaring property x and returns a copy of its first declaration,
// so the value carries whatever unit and alternative the parser picks; at() throws if the parse
// yields no rule or no declaration.
Property declared(std::string const& value)
{
    auto const parsed = test::parseText("A { x: " + value + "; }");
    return parsed.rules().at(0).declarations.at(0);
}

// A declared value kept alive for the test's reads.
Property const* keep(std::string const& value)
{
    // Static storage keeps every returned pointer valid for the rest of the test program, and
    // unique_ptr keeps it valid when the vector grows; entries are never removed.
    static std::vector<std::unique_ptr<Property>> s_kept;
    s_kept.push_back(std::make_unique<Property>(declared(value)));
    return s_kept.back().get();
}

struct BoolCase {
    std::string value;
    int expected; // -1: none
};

class PropertyBool : public ::testing::TestWithParam<BoolCase> {};

TEST_P(PropertyBool, GetBoolValue)
{
    bool const* value = declared(GetParam().value).getBoolValue();
    if (GetParam().expected < 0) {
        EXPECT_EQ(value, nullptr) << GetParam().value;
        return;
    }
    ASSERT_NE(value, nullptr) << GetParam().value;
    EXPECT_EQ(*value, GetParam().expected == 1) << GetParam().value;
}

// Traced through getBoolValue: "2" is an int of unit eNumber, so true; "2px" and "1.0" are not an
// int or unsigned of unit eNumber, so null; "Yes" fails the case-sensitive compare; "url('true')"
// holds the text true but with unit eUrl, so null.
INSTANTIATE_TEST_SUITE_P(Table, PropertyBool,
                         ::testing::Values(BoolCase{"true", 1}, BoolCase{"false", 0}, BoolCase{"2", 1},
                                           BoolCase{"0", 0}, BoolCase{"2px", -1}, BoolCase{"1.0", -1},
                                           BoolCase{"yes", 1}, BoolCase{"Yes", -1}, BoolCase{"no", 0},
                                           BoolCase{"maybe", -1}, BoolCase{"#ff0000", -1},
                                           BoolCase{"url('true')", -1}));

TEST(PropertyBool, UnsignedOfUnitZeroAndNoValue)
{
    // The same unsigned 3 is true under eNumber and null under eColor, because integers are read
    // only with unit 0; a default Property holds std::monostate and gives null.
    EXPECT_TRUE(*Property(std::uint32_t(3), zv::symbol(), Property::eNumber).getBoolValue());
    EXPECT_EQ(Property(std::uint32_t(3), zv::symbol(), Property::eColor).getBoolValue(), nullptr);
    EXPECT_EQ(Property().getBoolValue(), nullptr);
}

// The typed getters take exactly their own alternative, whatever the unit; "no" is every type's
// empty value; anything else is the default, not found.
TEST(PropertyRead, TypedReadingRule)
{
    bool found = false;
    // "50%" holds an int of unit ePercent; the int reader ignores the unit and returns 50.
    EXPECT_EQ(readStyleValue<std::int32_t>(keep("50%"), 7, &found), 50);
    EXPECT_TRUE(found);
    EXPECT_EQ(readStyleValue<std::int32_t>(keep("#ff0000"), 7, &found), 7);
    EXPECT_FALSE(found);
    // The color holds the unsigned 0xFFFF0000, so the unsigned reader finds it where the int
    // reader above fell back to 7.
    EXPECT_EQ(readStyleValue<std::uint32_t>(keep("#ff0000"), 7u, &found), 0xFFFF0000u);
    EXPECT_TRUE(found);
    EXPECT_EQ(readStyleValue<std::uint32_t>(keep("5"), 7u, &found), 7u); // an int is not unsigned
    EXPECT_FALSE(found);
    EXPECT_EQ(readStyleValue<std::int32_t>(keep("1.5"), 7, &found), 7); // nor is a float
    EXPECT_FALSE(found);
    EXPECT_EQ(readStyleValue<std::string>(keep("url('a.png')"), "d", &found), "a.png");
    EXPECT_TRUE(found);
    EXPECT_EQ(readStyleValue<std::int32_t>(nullptr, 7, &found), 7);
    EXPECT_FALSE(found);
    // found may be null; "2" still reads as true through getBoolValue.
    EXPECT_EQ(readStyleValue<bool>(keep("2"), false, nullptr), true);
}

TEST(PropertyRead, TheWordNoIsEveryTypesEmptyValue)
{
    Property const no = declared("no");
    bool found = false;
    EXPECT_EQ(readStyleValue<std::int32_t>(&no, 7, &found), 0);
    EXPECT_TRUE(found);
    EXPECT_EQ(readStyleValue<std::uint32_t>(&no, 7u, &found), 0u);
    EXPECT_EQ(readStyleValue<std::string>(&no, "d", &found), "no"); // a string holds the word itself
    EXPECT_EQ(readStyleValue<bool>(&no, true, &found), false);
    EXPECT_TRUE(found);
    // The non-null default is only compared, never dereferenced; it shows that "no" yields nullptr
    // rather than the default.
    EXPECT_EQ(readStyleValue<UIA::Font const*>(&no, reinterpret_cast<UIA::Font const*>(8), &found), nullptr);
    EXPECT_TRUE(found);
    EXPECT_TRUE(readStyleValue<LazyPicture>(&no, LazyPicture(), &found).isEmpty());
    EXPECT_TRUE(found);
}

TEST(PropertyNames, InternedOnceByText)
{
    EXPECT_EQ(properties::font, zv::symbol(std::string("font")));
    // Two constants with the same text are one symbol.
    EXPECT_EQ(properties::pictureIncludeMargin, properties::pictureIncludesMargin);
    EXPECT_EQ(properties::drawForeground.string(), "draw_foreground");
    EXPECT_EQ(properties::values::auto_.string(), "auto");
    EXPECT_EQ(emptyStdString, zv::symbol());
}

} // namespace
} // namespace ZV::ZWL
