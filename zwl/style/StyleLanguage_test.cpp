// The style-sheet language: what texts yield, the messages of malformed ones, line counting and
// where reading resumes.

#include "zwl/style/StyleTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace ZV::ZWL {
namespace {

using test::describeSelector;
using test::parseText;
using test::parserErrorAt;

// ---- values ----

struct ValueCase {
    char const* value;
    Property::tValue expected;
    Property::eUnit unit;
};

class StyleValues : public ::testing::TestWithParam<ValueCase> {};

// Each value is read inside a one-declaration rule, so Number's lookahead IntegerFollow finds the
// ";" that ends the declaration whenever an integer is followed only by blanks and an optional
// unit.
TEST_P(StyleValues, DeclarationYieldsValueAndUnit)
{
    ValueCase const& c = GetParam();
    auto const parsed = parseText(std::string("A { x: ") + c.value + "; }");
    ASSERT_EQ(parsed.rules().size(), 1u) << c.value;
    ASSERT_EQ(parsed.rules()[0].declarations.size(), 1u);
    Property const& p = parsed.rules()[0].declarations[0];
    EXPECT_TRUE(test::sameValue(p.getValue(), c.expected)) << c.value;
    EXPECT_EQ(p.getUnit(), c.unit) << c.value;
    EXPECT_EQ(p.getName().string(), "x");
    // messages().front() is streamed only when the expectation fails, so it is called only on a
    // list that is not empty.
    EXPECT_TRUE(parsed.messages().empty()) << c.value << ": " << parsed.messages().front();
}

// Traces: "12 px" reads int_ 12, and IntegerFollow skips the blank and "px" before reaching ";";
// "1.5%" and "1e2" fail IntegerFollow at "." and "e", so float_ rereads them. Hex keeps the low 24
// bits and forces alpha 0xFF: #80ff0000 gives 0xFFFF0000 and #fff gives 0xFF000FFF. rgba takes
// alpha from its fourth component (128 = 0x80). Each component is masked to 8 bits, so
// rgb(256,0,0) gives red 0.
INSTANTIATE_TEST_SUITE_P(
    Table, StyleValues,
    ::testing::Values(ValueCase{"12px", std::int32_t(12), Property::ePixels},
                      ValueCase{"12 px", std::int32_t(12), Property::ePixels},
                      ValueCase{"1.5%", 1.5f, Property::ePercent}, ValueCase{"-3", std::int32_t(-3), Property::eNumber},
                      ValueCase{"+4", std::int32_t(4), Property::eNumber}, ValueCase{"1e2", 100.0f, Property::eNumber},
                      ValueCase{"2147483647", std::int32_t(2147483647), Property::eNumber},
                      ValueCase{"#80ff0000", std::uint32_t(0xFFFF0000), Property::eColor},
                      ValueCase{"#fff", std::uint32_t(0xFF000FFF), Property::eColor},
                      ValueCase{"rgba(1,2,3,128)", std::uint32_t(0x80010203), Property::eColor},
                      ValueCase{"RGB ( 1 , 2 , 3 )", std::uint32_t(0xFF010203), Property::eColor},
                      ValueCase{"rgb(256,0,0)", std::uint32_t(0xFF000000), Property::eColor},
                      ValueCase{"URL( 'a.png' )", std::string("a.png"), Property::eUrl},
                      ValueCase{"url(\"b c.png\")", std::string("b c.png"), Property::eUrl},
                      ValueCase{"true", true, Property::eBool}, ValueCase{"false", false, Property::eBool},
                      ValueCase{"left-edge_2", std::string("left-edge_2"), Property::eString}));

// Number is tried before StringProperty, and float_ accepts these words, "Infinity" included as
// the test shows, so they become floats rather than strings.
TEST(StyleValues, NanAndInfinityAreNumbers)
{
    auto const parsed = parseText("A { a: nan; b: inf; c: Infinity; }");
    ASSERT_EQ(parsed.rules().size(), 1u);
    auto const& d = parsed.rules()[0].declarations;
    ASSERT_EQ(d.size(), 3u);
    EXPECT_TRUE(std::isnan(*d[0].get<float>()));
    EXPECT_TRUE(std::isinf(*d[1].get<float>()));
    EXPECT_TRUE(std::isinf(*d[2].get<float>()));
}

// ---- messages of malformed texts ----

struct ErrorCase {
    char const* text;
    // Every message the text yields, in the order they were filed.
    std::vector<std::string> messages;
};

class StyleErrors : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(StyleErrors, MessagesWithTheirLines)
{
    ErrorCase const& c = GetParam();
    auto const parsed = parseText(c.text);
    EXPECT_TRUE(parsed.result); // reading always ends with all of the text consumed
    EXPECT_EQ(parsed.messages(), c.messages) << c.text;
}

INSTANTIATE_TEST_SUITE_P(
    Table, StyleErrors,
    ::testing::Values(
        ErrorCase{"", {}}, ErrorCase{" \t\n// c\n/* a\nb */ \r\n", {}}, ErrorCase{"A { x: 1 } // end", {}},
        ErrorCase{"Button { x: 1;; }", {parserErrorAt(1, "Expecting } or ;")}},
        ErrorCase{".x { a: 1; }", {parserErrorAt(1, "Expecting statement, whitespace or eoi")}},
        ErrorCase{"/* never closed\n\n", {parserErrorAt(3, "Expecting statement, whitespace or eoi")}},
        ErrorCase{"A { x: urlish; }", {parserErrorAt(1, "Expecting (")}},
        ErrorCase{"A { x: url('abc\n}", {parserErrorAt(1, "Expecting '")}},
        ErrorCase{"A { x: url(\"abc); }", {parserErrorAt(1, "Expecting \"")}},
        ErrorCase{"A { x: url(abc); }", {parserErrorAt(1, "Expecting string")}},
        ErrorCase{"A { x: url('a'; }", {parserErrorAt(1, "Expecting )")}},
        ErrorCase{"A { x: 'abc'; }", {parserErrorAt(1, "Expecting sequence")}},
        ErrorCase{"A { x 1; }", {parserErrorAt(1, "Expecting :")}},
        ErrorCase{"A { x: rgb(1,2); }", {parserErrorAt(1, "invalid color declaration")}},
        ErrorCase{"A { x: rgba(1,2,3); }", {parserErrorAt(1, "invalid color declaration")}},
        ErrorCase{"A { x: rgb(); }", {parserErrorAt(1, "Expecting unnamed-rule")}},
        ErrorCase{"A { x: rgb(1,2,3; }", {parserErrorAt(1, "Expecting )")}},
        ErrorCase{"A { x: rgbx; }", {parserErrorAt(1, "Expecting (")}},
        ErrorCase{"A { x: #; }", {parserErrorAt(1, "Expecting unsigned-integer")}},
        ErrorCase{"A { x: #1ffffffff; }", {parserErrorAt(1, "Expecting unsigned-integer")}},
        ErrorCase{"A { x: $; }", {parserErrorAt(1, "Expecting Identifier")}},
        ErrorCase{"A { x: 5em; }", {parserErrorAt(1, "Expecting } or ;")}},
        ErrorCase{"A { x: trueish; }", {parserErrorAt(1, "Expecting } or ;")}},
        ErrorCase{"A<>\n{ x: 1; }", {parserErrorAt(1, "Expecting Identifier")}},
        ErrorCase{"A<b c\n{ x: 1; }", {parserErrorAt(1, "Expecting >")}},
        ErrorCase{"A[] { x: 1; }", {parserErrorAt(1, "Expecting attribute declaration")}},
        ErrorCase{"A[x] { x: 1; }", {parserErrorAt(1, "Expecting unnamed-rule")}},
        ErrorCase{"A[x=] { x: 1; }", {parserErrorAt(1, "Expecting Identifier")}},
        ErrorCase{"A[x=y c]\n{ x: 1; }", {parserErrorAt(1, "Expecting ]")}},
        ErrorCase{"A:\n{ x: 1; }", {parserErrorAt(1, "Expecting Identifier")}},
        ErrorCase{"A:!\n{ x: 1; }", {parserErrorAt(1, "Expecting Identifier")}},
        // A selector error resumes on the next line; without one the rule's "{" is missing too.
        ErrorCase{"A<b { x: 1; }", {parserErrorAt(1, "Expecting >"), parserErrorAt(1, "Expecting selector relation operator or {")}},
        ErrorCase{"A B ; { x: 1; }", {parserErrorAt(1, "Expecting selector relation operator or {")}},
        ErrorCase{"A { x: 1", {parserErrorAt(1, "Expecting } or ;")}},
        ErrorCase{"@define$a 1;", {parserErrorAt(1, "Expecting WS")}},
        ErrorCase{"@define 1;", {parserErrorAt(1, "Expecting unnamed-rule")}},
        ErrorCase{"@define $a;", {parserErrorAt(1, "Expecting WS")}},
        ErrorCase{"@define $a ;", {parserErrorAt(1, "Expecting Property")}},
        ErrorCase{"@define $a 1", {parserErrorAt(1, "Expecting ;")}},
        ErrorCase{"@import 'a.txt';", {parserErrorAt(1, "Expecting URL")}},
        ErrorCase{"@importurl('a.txt');", {parserErrorAt(1, "Expecting WS")}},
        // Lines: CR LF, a lone CR and LF each count one.
        ErrorCase{"\r\n\r\n.x", {parserErrorAt(3, "Expecting statement, whitespace or eoi")}},
        ErrorCase{"\r\r\n\n.x", {parserErrorAt(4, "Expecting statement, whitespace or eoi")}},
        ErrorCase{"A {\n x: 1;;\n}", {parserErrorAt(2, "Expecting } or ;")}}));

// A number of integer shape that does not fit in 32 bits is read as the float, never wrapped,
// and the declarations after it are read as usual.
struct BigNumberCase {
    char const* text;
    // Expected declarations in order, compared by name, value and unit.
    std::vector<Property> declarations;
};

class StyleBigNumbers : public ::testing::TestWithParam<BigNumberCase> {};

TEST_P(StyleBigNumbers, ReadAsTheFloatWithTheDeclarationsAfterIt)
{
    BigNumberCase const& c = GetParam();
    auto const parsed = parseText(c.text);
    EXPECT_TRUE(parsed.messages().empty()) << c.text << ": " << parsed.messages().front();
    ASSERT_EQ(parsed.rules().size(), 1u) << c.text;
    auto const& d = parsed.rules()[0].declarations;
    ASSERT_EQ(d.size(), c.declarations.size()) << c.text;
    for (std::size_t i = 0; i < d.size(); ++i) {
        EXPECT_EQ(d[i].getName(), c.declarations[i].getName()) << c.text;
        EXPECT_TRUE(test::sameValue(d[i].getValue(), c.declarations[i].getValue()))
            << c.text << ": declaration " << d[i].getName().string();
        EXPECT_EQ(d[i].getUnit(), c.declarations[i].getUnit()) << c.text;
    }
}

// Builds an expected declaration; eNumber, the default, is the unit of a bare number.
Property declared(char const* name, Property::tValue value, Property::eUnit unit = Property::eNumber)
{
    return Property(std::move(value), zv::symbol(std::string(name)), unit);
}

// Traces: 2147483648 is one past the int32 maximum, so int_ fails and float_ reads it. -2147483648
// fits exactly and stays an integer. In "4294967297 %", NumericProperty's -WS skips the blank
// before Unit reads "%". A constant defined as a float keeps the float when ConstantProperty
// copies it.
INSTANTIATE_TEST_SUITE_P(
    Table, StyleBigNumbers,
    ::testing::Values(
        BigNumberCase{"A { x: 99999999999; y: 1; z: 2; }",
                      {declared("x", 99999999999.0f), declared("y", std::int32_t(1)), declared("z", std::int32_t(2))}},
        BigNumberCase{"A { x: 2147483648 }", {declared("x", 2147483648.0f)}},
        BigNumberCase{"A { x: -2147483649px; y: 2; }",
                      {declared("x", -2147483649.0f, Property::ePixels), declared("y", std::int32_t(2))}},
        BigNumberCase{"A { x: 4294967297 %; y: -2147483648; }",
                      {declared("x", 4294967297.0f, Property::ePercent), declared("y", std::int32_t(-2147483648))}},
        BigNumberCase{"@define $big 4294967296;\nA { x: $big; y: 1; }",
                      {declared("x", 4294967296.0f), declared("y", std::int32_t(1))}},
        BigNumberCase{"A { x: 99999999999999999999999999999; y: 1; }",
                      {declared("x", 1e29f), declared("y", std::int32_t(1))}}));

// ---- selectors ----

struct SelectorCase {
    char const* text;
    // Each selector of the rule, in order, as describeSelector renders it.
    std::vector<std::string> selectors;
};

class StyleSelectors : public ::testing::TestWithParam<SelectorCase> {};

TEST_P(StyleSelectors, SelectorsOfOneRule)
{
    SelectorCase const& c = GetParam();
    // Each text is followed by a one-declaration block, so a rule is kept only if at least one
    // selector survives.
    auto const parsed = parseText(std::string(c.text) + " { c: 1; }");
    EXPECT_TRUE(parsed.messages().empty()) << c.text << ": " << parsed.messages().front();
    ASSERT_EQ(parsed.rules().size(), 1u) << c.text;
    std::vector<std::string> described;
    for (Selector const& s : parsed.rules()[0].selectors)
        described.push_back(describeSelector(s));
    EXPECT_EQ(described, c.selectors) << c.text;
}

// Traces: finishSelector copies states only from the rightmost part, so "Button:hover::Label" and
// "A:down B" lose theirs. classText gives "*" an empty class whatever its subtype, so "*<Sub>"
// reads as "*". IdentTail may be empty or start with a digit or "-", which accepts "*." and
// "*.5x#-". The repeated [a=...] test is shown with its last value. ChildRelation looks ahead with
// QuietWS, so blanks around "::" are allowed.
INSTANTIATE_TEST_SUITE_P(
    Table, StyleSelectors,
    ::testing::Values(SelectorCase{"*.x", {"*.x"}}, SelectorCase{"A B", {"A B"}}, SelectorCase{"A::B", {"A::B"}},
                      SelectorCase{"A :: B", {"A::B"}}, SelectorCase{"A ::B", {"A::B"}},
                      SelectorCase{"A , B", {"A", "B"}}, SelectorCase{"A,B", {"A", "B"}},
                      SelectorCase{"A\n,\nB", {"A", "B"}},
                      SelectorCase{"Button:hover::Label", {"Button::Label"}},
                      SelectorCase{"Button:down:!over", {"Button:down:!over"}},
                      SelectorCase{"Bar.x Button:down", {"Bar.x Button:down"}},
                      SelectorCase{"A:down B", {"A B"}}, // states of ancestor parts are dropped
                      SelectorCase{"Window<Standalone>", {"Window<Standalone>"}},
                      SelectorCase{"*<Sub>", {"*"}}, SelectorCase{"*.", {"*"}}, SelectorCase{"*.5x#-", {"*.5x#-"}},
                      SelectorCase{"A#ok[a=b][a^=c][d!=e][a=f]", {"A#ok[a=f][a^=c][d!=e]"}},
                      SelectorCase{"A[ a$=b ] /* c */ B // d\n", {"A[a$=b] B"}},
                      SelectorCase{"P Q::R S", {"P Q::R S"}}));

// ---- statements, rules and their lines ----

TEST(StyleStatements, RuleShapes)
{
    // Properties ends at the last declaration and the ";" before "}" is optional.
    EXPECT_EQ(parseText("Button { x: 1 }").rules().size(), 1u);
    EXPECT_EQ(parseText("Button { x: 1; }").rules().size(), 1u);
    EXPECT_EQ(parseText("Button{}").rules().size(), 0u); // no declarations: dropped
    // A newline between rules is read by WS at the top level, between two Statements.
    auto const both = parseText("A { x: 1; y: 2 }\nB { z: 3; }");
    ASSERT_EQ(both.rules().size(), 2u);
    EXPECT_EQ(both.rules()[0].declarations.size(), 2u);
}

TEST(StyleStatements, RuleStartLines)
{
    auto const parsed = parseText("A { x: 1; } B { y: 2; }\n\n// note\nC\n{ z: 3; }");
    ASSERT_EQ(parsed.rules().size(), 3u);
    EXPECT_EQ(parsed.rules()[0].line, 0); // before any line break
    EXPECT_EQ(parsed.rules()[1].line, 0); // on the same line as the rule before it
    EXPECT_EQ(parsed.rules()[2].line, 4);
    EXPECT_EQ(parsed.rules()[2].selectors[0].getLine(), 4);
}

TEST(StyleStatements, ConstantsAreUsableAfterTheirDefinition)
{
    // A constant holds its value and unit, so $w gives 10 with ePixels and $c gives a color.
    auto const parsed = parseText("@define $c #102030;\n@define $w 10px;\nA { color: $c; w: $w; u: $none; }");
    ASSERT_EQ(parsed.rules().size(), 1u);
    auto const& d = parsed.rules()[0].declarations;
    ASSERT_EQ(d.size(), 3u);
    EXPECT_TRUE(test::sameValue(d[0].getValue(), Property::tValue(std::uint32_t(0xFF102030))));
    EXPECT_EQ(d[0].getUnit(), Property::eColor);
    EXPECT_TRUE(test::sameValue(d[1].getValue(), Property::tValue(std::int32_t(10))));
    EXPECT_EQ(d[1].getUnit(), Property::ePixels);
    EXPECT_TRUE(test::sameValue(d[2].getValue(), Property::tValue(std::int32_t(0))));
    // Reading goes on after the message, and the undefined constant is kept with value 0.
    EXPECT_EQ(parsed.messages(), std::vector<std::string>{parserErrorAt(3, "use of undefined constant none")});
}

TEST(StyleStatements, AConstantDefinedTwiceKeepsItsFirstValue)
{
    auto const parsed = parseText("@define $a 5;\n@define $a\n 6;\nA { x: $a; }");
    // The message is filed and the value read first stays.
    EXPECT_TRUE(test::sameValue(parsed.parser->getConstants().at("a").value, Property::tValue(std::int32_t(5))));
    EXPECT_EQ(parsed.messages(), std::vector<std::string>{parserErrorAt(3, "constant already defined")});
}

// ---- recovery ----

// Declaration: resumes at the "}", the broken declaration is kept under its name; the first of
// the text has no value, later ones the integer 0.
TEST(StyleRecovery, BrokenDeclarationIsKeptAndTheRestOfItsBlockSkipped)
{
    // "x 1" fails at ":". The Declaration handler resumes at the "}" and accepts, so
    // finishDeclaration keeps x and y is skipped. In B, url(1) fails the same way and w is kept.
    auto const parsed = parseText("A { x 1; y: 2; }\nB { z: 3; w: url(1); v: 4; }");
    ASSERT_EQ(parsed.rules().size(), 2u);
    auto const& a = parsed.rules()[0].declarations;
    ASSERT_EQ(a.size(), 1u);
    EXPECT_EQ(a[0].getName().string(), "x");
    // Nothing has yet been stored in m_declarationValue when the first declaration of the text
    // breaks.
    EXPECT_TRUE(std::holds_alternative<std::monostate>(a[0].getValue()));
    auto const& b = parsed.rules()[1].declarations;
    ASSERT_EQ(b.size(), 2u);
    EXPECT_EQ(b[1].getName().string(), "w");
    // finishDeclaration for z reset m_declarationValue to the integer 0, and w takes that.
    EXPECT_TRUE(test::sameValue(b[1].getValue(), Property::tValue(std::int32_t(0))));
    EXPECT_EQ(parsed.messages(), (std::vector<std::string>{parserErrorAt(1, "Expecting :"), parserErrorAt(2, "Expecting string")}));
}

// Style: resumes after the "}"; what was read of the broken rule joins the next rule completed.
TEST(StyleRecovery, BrokenRuleJoinsTheNextRule)
{
    // The Style handler resumes after "}". finishStyle has not run, so m_rule still holds A and x,
    // and B's selector and declaration are added to the same rule.
    auto const parsed = parseText("A { x: 1;; }\nB { y: 2; }");
    ASSERT_EQ(parsed.rules().size(), 1u);
    auto const& rule = parsed.rules()[0];
    ASSERT_EQ(rule.selectors.size(), 2u);
    EXPECT_EQ(describeSelector(rule.selectors[0]), "A");
    EXPECT_EQ(describeSelector(rule.selectors[1]), "B");
    ASSERT_EQ(rule.declarations.size(), 2u);
    EXPECT_EQ(rule.declarations[0].getName().string(), "x");
    EXPECT_EQ(rule.declarations[1].getName().string(), "y");
}

// The start rule resumes after the next LF outside comments, counting every LF it passes.
TEST(StyleRecovery, TopLevelResumesOnTheNextLine)
{
    auto const parsed = parseText(".x { a: 1; /* \n */ }\nB { c: 1; }\n.y\n");
    ASSERT_EQ(parsed.rules().size(), 1u);
    EXPECT_EQ(describeSelector(parsed.rules()[0].selectors[0]), "B");
    EXPECT_EQ(parsed.messages(), (std::vector<std::string>{parserErrorAt(1, "Expecting statement, whitespace or eoi"),
                                                           parserErrorAt(4, "Expecting statement, whitespace or eoi")}));
}

// AttributeSelector: resumes after "]"; the test is kept when only the "]" was missing.
TEST(StyleRecovery, AttributeSelectorResumesAfterTheBracket)
{
    // Attribute has already pushed a=b when lit(']') fails at "c"; the AttributeSelector handler
    // skips past "]".
    auto const kept = parseText("A[a=b c] { x: 1; }");
    ASSERT_EQ(kept.rules().size(), 1u);
    EXPECT_EQ(describeSelector(kept.rules()[0].selectors[0]), "A[a=b]");
    EXPECT_EQ(kept.messages(), std::vector<std::string>{parserErrorAt(1, "Expecting ]")});

    // Attribute fails before its action runs, so nothing is pushed; the error is caught by
    // AttributeSelector, the nearest rule with a handler.
    auto const dropped = parseText("A[a=] { x: 1; }");
    ASSERT_EQ(dropped.rules().size(), 1u);
    EXPECT_EQ(describeSelector(dropped.rules()[0].selectors[0]), "A");
}

// Selector: resumes after the LF; the chain read so far becomes a selector of the rule.
TEST(StyleRecovery, SelectorResumesOnTheNextLine)
{
    // StateName expects an Identifier at the LF. Only Selector has a handler on this path, so
    // reading resumes on the next line with B never pushed; the chain [A] becomes the first
    // selector, and ", C" follows.
    auto const parsed = parseText("A B:\n, C { x: 1; }");
    ASSERT_EQ(parsed.rules().size(), 1u);
    std::vector<std::string> described;
    for (Selector const& s : parsed.rules()[0].selectors)
        described.push_back(describeSelector(s));
    EXPECT_EQ(described, (std::vector<std::string>{"A", "C"}));
    EXPECT_EQ(parsed.messages(), std::vector<std::string>{parserErrorAt(1, "Expecting Identifier")});
}

// What was read of a simple selector that the error left unfinished does not reach the next one.
TEST(StyleRecovery, AnUnfinishedSimpleSelectorIsDropped)
{
    // The Selector handler resets m_simple and the chain is empty, so no selector is made. The
    // block is still read, and finishStyle drops a rule that has no selectors.
    auto const parsed = parseText("A.x#y[k=v]:\n{ a: 1; }\nB { b: 1; }");
    ASSERT_EQ(parsed.rules().size(), 1u);
    EXPECT_EQ(describeSelector(parsed.rules()[0].selectors.at(0)), "B");
    EXPECT_EQ(parsed.messages(), std::vector<std::string>{parserErrorAt(1, "Expecting Identifier")});
}

// Bounds against hostile sheets: selectors deeper than any widget tree are dropped, and reading
// stops at the message cap of one load.
TEST(StyleBounds, ASelectorOfTooManyPartsIsDropped)
{
    // longest has exactly sc_maxSelectorParts simple selectors, the most one selector may have.
    std::string longest = "A";
    for (std::size_t i = 1; i < StyleParser2::sc_maxSelectorParts; ++i)
        longest += " B";
    auto const kept = parseText(longest + " { x: 1; }");
    ASSERT_EQ(kept.rules().size(), 1u);
    // Every part but the rightmost becomes a parent.
    EXPECT_EQ(kept.rules()[0].selectors[0].getParents().size(), StyleParser2::sc_maxSelectorParts - 1);

    // C is one part too many. finishSimpleSelector sets m_chainTooLong, and finishSelector reports
    // it and clears the chain; D, after the comma, is read as usual.
    auto const dropped = parseText(longest + " C, D { x: 1; }");
    ASSERT_EQ(dropped.rules().size(), 1u);
    ASSERT_EQ(dropped.rules()[0].selectors.size(), 1u);
    EXPECT_EQ(describeSelector(dropped.rules()[0].selectors[0]), "D");
    EXPECT_EQ(dropped.messages(), std::vector<std::string>{parserErrorAt(1, "selector of more than 64 parts ignored")});
}

// Wherever the errors come from, the one after the cap files a notice in its place and reading
// stops: rules before it are kept, nothing after it is read.
struct CapCase {
    // Only labels the case in failure output.
    char const* name;
    std::string repeated; // one error each
    char const* before;   // text around the repetitions
    char const* after;
};

class StyleMessageCap : public ::testing::TestWithParam<CapCase> {};

TEST_P(StyleMessageCap, ReadingStopsAtTheCap)
{
    CapCase const& c = GetParam();
    // K comes before any error and must survive the stop.
    std::string text = std::string("K { k: 1; }\n") + c.before;
    for (std::size_t i = 0; i < StyleParser2::sc_maxErrorMessages + 5; ++i)
        text += c.repeated;
    // The L rule and the trailing ".x" would each add a rule or a message if anything were read
    // after the stop.
    auto const parsed = parseText(text + c.after + "\nL { l: 1; }\n.x");
    EXPECT_TRUE(parsed.result) << c.name;
    EXPECT_TRUE(parsed.parser->isStopped()) << c.name;
    ASSERT_FALSE(parsed.rules().empty()) << c.name;
    EXPECT_EQ(describeSelector(parsed.rules().front().selectors.at(0)), "K") << c.name;
    for (auto const& rule : parsed.rules())
        EXPECT_NE(describeSelector(rule.selectors.at(0)), "L") << c.name;
    auto const messages = parsed.messages();
    // The cap's worth of errors is followed by a single notice.
    ASSERT_EQ(messages.size(), StyleParser2::sc_maxErrorMessages + 1) << c.name;
    EXPECT_EQ(messages.back(), "more than 1000 errors: the rest of the stylesheet is not read") << c.name;
}

// Each case reaches the cap by a different route. Top-level ".x" and "}" errors are resynchronised
// by Stylesheet, and broken declarations by Declaration. The "[x]" tests, with their unnamed
// AttributeOp, stop at the Reading guard before the next AttributeSelector. formColor reports bad
// rgb values, and the parser reports undefined constants.
INSTANTIATE_TEST_SUITE_P(
    Table, StyleMessageCap,
    ::testing::Values(CapCase{"top level", ".x\n", "", ""}, CapCase{"closing braces", "}\n", "", ""},
                      CapCase{"broken declarations", "A { x 1; }\n", "", ""},
                      CapCase{"attribute tests of one selector", "[x]", "A", " { a: 1; }"},
                      CapCase{"values of one rule", "a: rgb(1); ", "A { ", "}"},
                      CapCase{"undefined constants", "A { a: $u; }\n", "", ""}));

// Exactly the cap's number of errors does not stop reading: the rule after them is kept.
TEST(StyleBounds, ReadingGoesOnUpToTheCap)
{
    std::string text;
    for (std::size_t i = 0; i < StyleParser2::sc_maxErrorMessages; ++i)
        text += ".x\n";
    auto const parsed = parseText(text + "A { x: 1; }");
    EXPECT_FALSE(parsed.parser->isStopped());
    EXPECT_EQ(parsed.rules().size(), 1u);
    EXPECT_EQ(parsed.messages().size(), StyleParser2::sc_maxErrorMessages);
}

// Resynchronisation characters inside comments do not count.
TEST(StyleRecovery, ResynchronisationSkipsComments)
{
    auto const parsed = parseText("A { x 1; /* } */ // }\n y: 2; }\nB { z: 3; }");
    ASSERT_EQ(parsed.rules().size(), 2u);
    ASSERT_EQ(parsed.rules()[0].declarations.size(), 1u);
    EXPECT_EQ(parsed.rules()[1].line, 3);
}

} // namespace
} // namespace ZV::ZWL
