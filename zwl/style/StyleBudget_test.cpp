// What one load may hold and use: the byte budget (rules as they will be stored, constants),
// the bound on distinct names, and the bound on the text of a sheet and its imports together.
// Each stops reading with one message where it is reached, and keeps what was read before.

#include "zwl/resource/testsupport/TestSkin.h"
#include "zwl/style/StyleTestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace ZV::ZWL {
namespace {

using test::describeSelector;
using test::parseText;
using test::parserErrorAt;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

std::string repeated(std::string const& piece, std::size_t count)
{
    std::string text;
    text.reserve(piece.size() * count);
    for (std::size_t i = 0; i < count; ++i)
        text += piece;
    return text;
}

std::string const s_tooComplex = "stylesheet too complex: this rule and the ones after it are ignored";

// The bytes a rule of one selector like "A" asks for with this many plain declarations.
std::size_t plainRuleBytes(std::size_t selectors, std::size_t declarations, std::size_t valueBytes)
{
    Selector const a = test::selectorOf("A");
    return StyleParser2::ruleBytes(selectors, selectors * StyleParser2::selectorBytes(a), declarations,
                                   declarations * valueBytes);
}

struct BudgetCase {
    char const* name;
    std::string rule; // read at line 3, after a rule that fits
};

void PrintTo(BudgetCase const& c, std::ostream* out)
{
    *out << c.name;
}

class StyleByteBudget : public ::testing::TestWithParam<BudgetCase> {};

// The rule that would pass the budget is dropped while it is read, with one message at its line,
// and the text after it is not read.
TEST_P(StyleByteBudget, TheRuleBeyondItIsDroppedAndReadingStops)
{
    BudgetCase const& c = GetParam();
    auto const parsed = parseText("B { y: 1; }\n\n" + c.rule + "\nC { z: 1; }\n.x");
    ASSERT_EQ(parsed.rules().size(), 1u) << c.name;
    EXPECT_EQ(describeSelector(parsed.rules()[0].selectors.at(0)), "B") << c.name;
    EXPECT_TRUE(parsed.parser->isStopped()) << c.name;
    EXPECT_EQ(parsed.messages(), std::vector<std::string>{parserErrorAt(3, s_tooComplex)}) << c.name;
}

std::string const s_kilobytes100(100 * 1024, 'v');

INSTANTIATE_TEST_SUITE_P(
    Table, StyleByteBudget,
    ::testing::Values(
        // Every declaration is stored once per selector.
        BudgetCase{"selectors x declarations", "A" + repeated(", A", 999) + " {" + repeated("x:1;", 100) + "}"},
        BudgetCase{"declarations of one selector", "A {" + repeated("x:1;", 200000) + "}"},
        // The selector, with its attribute texts, is copied beside every declaration.
        BudgetCase{"a long attribute text", "A[a=" + s_kilobytes100 + "] {" + repeated("x:1;", 200) + "}"},
        // A constant's value is copied into every declaration that uses it.
        BudgetCase{"a long constant", "@define $u " + s_kilobytes100 + "; A {" + repeated("x:$u;", 200) + "}"}),
    [](auto const& info) { return std::to_string(info.index); });

TEST(StyleBytes, TheCasesAreBeyondTheBudget)
{
    EXPECT_GT(plainRuleBytes(1000, 100, sizeof(Property)), StyleParser2::sc_maxLoadBytes);
    EXPECT_GT(plainRuleBytes(1, 200000, sizeof(Property)), StyleParser2::sc_maxLoadBytes);
    EXPECT_GT(200 * s_kilobytes100.size(), StyleParser2::sc_maxLoadBytes);
}

// Rules that fit in the budget together are all read.
TEST(StyleBytes, RulesWithinTheBudgetAreAllRead)
{
    std::string const rule = "A" + repeated(", A", 99) + " { x: 1; y: 2; }\n";
    std::size_t const fitting = StyleParser2::sc_maxLoadBytes / plainRuleBytes(100, 2, sizeof(Property)) / 2;
    auto const parsed = parseText(repeated(rule, fitting));
    EXPECT_EQ(parsed.rules().size(), fitting);
    EXPECT_TRUE(parsed.messages().empty());
    EXPECT_FALSE(parsed.parser->isStopped());
}

// A long url constant used by rule after rule: the rules are kept while their copies fit, the
// first that does not fit has the one message, and nothing after it is read.
TEST(StyleBytes, ALongConstantInManyRulesIsKeptWhileItFits)
{
    std::string const name(1024 * 1024, 'n');
    auto const parsed = parseText("@define $n url('" + name + "');\n" + repeated("A { image: $n; }\n", 40) + "B { b: 1; }");
    std::size_t const kept = parsed.rules().size();
    EXPECT_GT(kept, 4u);
    EXPECT_LT(kept, 20u);
    for (auto const& rule : parsed.rules())
        EXPECT_EQ(describeSelector(rule.selectors.at(0)), "A");
    EXPECT_EQ(parsed.messages(), std::vector<std::string>{parserErrorAt(int(kept) + 2, s_tooComplex)});
}

// Constants are held by the load too: the one that does not fit stops reading.
TEST(StyleBytes, ConstantsBeyondTheBudgetStopReading)
{
    std::string text = "K { k: 1; }\n";
    std::size_t const count = 150000;
    for (std::size_t i = 0; i < count; ++i)
        text += "@define $c" + std::to_string(i) + " 1;\n";
    auto const parsed = parseText(text + "L { l: 1; }");
    std::size_t const kept = parsed.parser->getConstants().size();
    EXPECT_GT(kept, 1000u);
    EXPECT_LT(kept, count);
    ASSERT_EQ(parsed.rules().size(), 1u);
    EXPECT_EQ(describeSelector(parsed.rules()[0].selectors.at(0)), "K");
    EXPECT_EQ(parsed.messages(),
              std::vector<std::string>{
                  parserErrorAt(int(kept) + 2, "stylesheet too complex: this constant and the rest of the stylesheet are ignored")});
}

// ---- names ----

std::string distinctAttributes(std::size_t count)
{
    std::string text;
    for (std::size_t i = 0; i < count; ++i)
        text += "[n" + std::to_string(i) + "=x]";
    return text;
}

TEST(StyleNames, TheNamePastTheBoundStopsReading)
{
    auto const parsed = parseText("K { k: 1; }\nA" + distinctAttributes(StyleParser2::sc_maxNames + 10)
                                  + " { a: 1; }\nL { l: 1; }");
    EXPECT_TRUE(parsed.parser->isStopped());
    ASSERT_EQ(parsed.rules().size(), 1u);
    EXPECT_EQ(describeSelector(parsed.rules()[0].selectors.at(0)), "K");
    auto const messages = parsed.messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_THAT(messages[0], HasSubstr("at line 2: more than 8192 names or 16777216 bytes in the stylesheet at name"));
    EXPECT_THAT(messages[0], HasSubstr("the rest of it is not read"));
}

// A name counts once however often it is used, and a state name is no new name: one that is no
// state tests nothing.
TEST(StyleNames, RepeatedNamesAndStatesDoNotCount)
{
    std::string const attributes = "A" + distinctAttributes(100);
    std::string states = "A";
    for (std::size_t i = 0; i < 3 * StyleParser2::sc_maxNames; ++i)
        states += ":s" + std::to_string(i);
    auto const parsed = parseText(attributes + " { a: 1; }\n" + attributes + " { a: 2; }\nB {"
                                  + repeated("x:1;", 2 * StyleParser2::sc_maxNames) + "}\n" + states + ":down { c: 1; }");
    EXPECT_FALSE(parsed.parser->isStopped());
    EXPECT_TRUE(parsed.messages().empty());
    ASSERT_EQ(parsed.rules().size(), 4u);
    EXPECT_EQ(describeSelector(parsed.rules().back().selectors.at(0)), "A:down");
}

// ---- text ----

// The sheets of one load weigh at most sc_maxLoadTextSize together: an import past it is refused
// like a sheet too large, and the load goes on.
TEST(StyleText, AnImportPastTheTextOfOneLoadIsRefused)
{
    TestSkin::TempFolder root;
    TestSkin::CapturedMessages sinks;
    std::size_t const third = std::size_t(StyleParser2::sc_maxLoadTextSize) * 3 / 8;
    auto sheet = [third](std::string const& head) { return head + "/*" + std::string(third, ' ') + "*/\n"; };
    auto const main = root.write("main.css", sheet("@import url('a.css');\n@import url('b.css');\nM { m: 1; }\n"));
    root.write("a.css", sheet("A { a: 1; }\n"));
    auto const b = root.write("b.css", sheet("B { b: 1; }\n"));
    StyleParser2 parser;
    ASSERT_TRUE(parser.processFile(main));
    std::vector<std::string> read;
    for (auto const& rule : parser.getRules())
        read.push_back(describeSelector(rule.selectors.at(0)));
    EXPECT_THAT(read, ElementsAre("A", "M"));
    EXPECT_THAT(sinks.messages(),
                ElementsAre(HasSubstr(b.string() + ":0 - Stylesheet too large: "),
                            "Stylesheet error: " + main.string() + ":2 - PARSER ERROR at line 2: Failed to import "
                                + "stylesheet " + b.string()));
}

} // namespace
} // namespace ZV::ZWL
