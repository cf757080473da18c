// The bounds of one load of a sheet, each at its edge: the text of a sheet and its imports
// (8 MiB together, 4 MiB a sheet), the bytes its rules will hold (16 MiB), its distinct names
// (8,192) and its imports (1,024). Each table has a row exactly at the bound, which is taken,
// and one just past it, which is refused with one message.

#include "zwl/resource/ManagerContainer.h"
#include "zwl/resource/testsupport/TestSkin.h"
#include "zwl/style/StyleSheet.h"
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
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

std::vector<std::string> edgeRuleSelectors(StyleParser2& parser)
{
    std::vector<std::string> read;
    for (auto const& rule : parser.getRules())
        read.push_back(describeSelector(rule.selectors.at(0)));
    return read;
}

// ---- the text of one load ----

constexpr long long s_mebibyte = 1024 * 1024;

// The head, then a comment that brings the text to exactly `size` bytes.
std::string sheetOfSize(std::string const& head, long long size)
{
    std::size_t const padding = std::size_t(size) - head.size() - 5;
    return head + "/*" + std::string(padding, ' ') + "*/\n";
}

struct TextEdgeCase {
    char const* name;
    long long mainSize;
    std::vector<long long> importSizes; // each imported by the main sheet, in order
    bool lastTaken;                     // whether the last import is read
    char const* refusal;                // its message when it is not
};

void PrintTo(TextEdgeCase const& c, std::ostream* out)
{
    *out << c.name;
}

class SheetTextEdge : public ::testing::TestWithParam<TextEdgeCase> {};

// The main sheet imports i0.css, i1.css...; each sheet holds one rule named after it.
TEST_P(SheetTextEdge, TheSheetThatWouldPassTheBoundIsRefused)
{
    TextEdgeCase const& c = GetParam();
    TestSkin::TempFolder root;
    TestSkin::CapturedMessages sinks;
    std::string head;
    std::vector<std::string> taken;
    for (std::size_t i = 0; i < c.importSizes.size(); ++i) {
        std::string const name = "I" + std::to_string(i);
        head += "@import url('i" + std::to_string(i) + ".css');\n";
        root.write("i" + std::to_string(i) + ".css", sheetOfSize(name + " { n: 1; }\n", c.importSizes[i]));
        if (i + 1 < c.importSizes.size() || c.lastTaken)
            taken.push_back(name);
    }
    taken.push_back("M");
    auto const main = root.write("main.css", sheetOfSize(head + "M { m: 1; }\n", c.mainSize));
    std::string const last = (root.path() / ("i" + std::to_string(c.importSizes.size() - 1) + ".css")).string();

    StyleParser2 parser;
    ASSERT_TRUE(parser.processFile(main));
    EXPECT_THAT(edgeRuleSelectors(parser), ElementsAreArray(taken));
    if (c.lastTaken) {
        EXPECT_THAT(sinks.messages(), IsEmpty());
    } else {
        int const line = int(c.importSizes.size());
        EXPECT_THAT(sinks.messages(),
                    ElementsAre("Stylesheet error: " + last + ":0 - " + c.refusal,
                                "Stylesheet error: " + main.string() + ":" + std::to_string(line) + " - "
                                    + parserErrorAt(line, "Failed to import stylesheet " + last)));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, SheetTextEdge,
    ::testing::Values(
        // Both sheets at the bound of one sheet, together at the bound of a load.
        TextEdgeCase{"8 MiB together", 4 * s_mebibyte, {4 * s_mebibyte}, true, ""},
        TextEdgeCase{"one byte past 8 MiB together", 2 * s_mebibyte, {2 * s_mebibyte + 1, 4 * s_mebibyte}, false,
                     "Stylesheet too large: 4194304 bytes after 4194305 bytes of stylesheets read (at most 8388608 "
                     "together)"},
        TextEdgeCase{"one byte past 4 MiB a sheet", 1024, {4 * s_mebibyte + 1}, false,
                     "Stylesheet too large: 4194305 bytes (at most 4194304)"}),
    [](auto const& info) { return std::to_string(info.index); });

// ---- the bytes the rules will hold ----

struct ByteEdgeCase {
    char const* name;
    std::size_t pastTheBudget; // bytes the rule asks for beyond what fills the budget exactly
};

void PrintTo(ByteEdgeCase const& c, std::ostream* out)
{
    *out << c.name;
}

class SheetByteEdge : public ::testing::TestWithParam<ByteEdgeCase> {};

constexpr std::size_t s_edgeDeclarations = 200;

// Bytes that "B { y: 1; }" then "A[a=<attribute>] { x: 1; ... x: <word>; }" (s_edgeDeclarations
// declarations) hold with their names: the attribute text is copied beside every declaration,
// the word is held once.
std::size_t edgeSheetBytes(std::size_t attribute, std::size_t word)
{
    std::size_t const plain = StyleParser2::valueBytes(std::int32_t(1));
    std::size_t names = 0;
    for (char const* name : {"B", "y", "A", "a", "x"})
        names += StyleParser2::nameBytes(name);
    std::size_t const first = StyleParser2::ruleBytes(1, StyleParser2::selectorBytes(test::selectorOf("B")), 1, plain);
    Selector const selector = test::selectorOf("A[a=" + std::string(attribute, 'v') + "]");
    std::size_t const declarations = (s_edgeDeclarations - 1) * plain + StyleParser2::valueBytes(std::string(word, 'w'));
    return names + first
        + StyleParser2::ruleBytes(1, StyleParser2::selectorBytes(selector), s_edgeDeclarations, declarations);
}

// The rule that fills the budget to its last byte is taken; one byte more and it is dropped, with
// one message, and reading stops.
TEST_P(SheetByteEdge, TheRuleThatWouldPassTheBudgetIsDropped)
{
    ByteEdgeCase const& c = GetParam();
    std::size_t const budget = StyleParser2::sc_maxLoadBytes;
    std::size_t const perAttributeByte = edgeSheetBytes(2, 1) - edgeSheetBytes(1, 1);
    std::size_t const attribute = 1 + (budget - edgeSheetBytes(1, 1)) / perAttributeByte;
    std::size_t const word = 1 + budget - edgeSheetBytes(attribute, 1) + c.pastTheBudget;
    ASSERT_EQ(edgeSheetBytes(attribute, word), budget + c.pastTheBudget);

    std::string rule = "A[a=" + std::string(attribute, 'v') + "] {";
    for (std::size_t i = 1; i < s_edgeDeclarations; ++i)
        rule += " x: 1;";
    rule += " x: " + std::string(word, 'w') + "; }\n";
    auto const parsed = parseText("B { y: 1; }\n" + rule);
    if (c.pastTheBudget == 0) {
        EXPECT_THAT(edgeRuleSelectors(*parsed.parser), ElementsAre("B", "A[a=" + std::string(attribute, 'v') + "]"));
        EXPECT_THAT(parsed.messages(), IsEmpty());
        EXPECT_FALSE(parsed.parser->isStopped());
    } else {
        EXPECT_THAT(edgeRuleSelectors(*parsed.parser), ElementsAre("B"));
        EXPECT_EQ(parsed.messages(),
                  std::vector<std::string>{
                      parserErrorAt(2, "stylesheet too complex: this rule and the ones after it are ignored")});
        EXPECT_TRUE(parsed.parser->isStopped());
    }
}

INSTANTIATE_TEST_SUITE_P(Table, SheetByteEdge,
                         ::testing::Values(ByteEdgeCase{"the budget exactly", 0}, ByteEdgeCase{"one byte past it", 1}),
                         [](auto const& info) { return std::to_string(info.index); });

// ---- distinct names ----

enum class eNameKind { eClass, eStyle, eId, eAttribute, eProperty };

struct NameEdgeCase {
    char const* name;
    eNameKind kind;
    std::size_t names;       // distinct names in the sheet
    char const* refusedName; // the name past the bound; the parts of a selector are named right to left
};

void PrintTo(NameEdgeCase const& c, std::ostream* out)
{
    *out << c.name;
}

class SheetNameEdge : public ::testing::TestWithParam<NameEdgeCase> {};

// Names a line: a selector of 64 parts, or 64 attribute tests or declarations. (A rule a name
// would pass the byte budget long before the bound on names: each selector is copied beside
// every declaration.)
constexpr std::size_t s_namesALine = 64;

// A rule "* { p: 1; }", then the further names "n1", "n2"... of the kind, s_namesALine a rule
// and a line. The empty name of "*" (no class, style or id) is no name of the sheet.
std::string sheetOfNames(eNameKind kind, std::size_t names)
{
    std::string text = "* { p: 1; }\n";
    for (std::size_t first = 1; first < names; first += s_namesALine) {
        std::string selector = kind == eNameKind::eAttribute ? "*" : "";
        std::string declarations;
        for (std::size_t i = first; i < std::min(names, first + s_namesALine); ++i) {
            std::string const name = "n" + std::to_string(i);
            switch (kind) {
            case eNameKind::eClass: selector += name + " "; break;
            case eNameKind::eStyle: selector += "*." + name + " "; break;
            case eNameKind::eId: selector += "*#" + name + " "; break;
            case eNameKind::eAttribute: selector += "[" + name + "=v]"; break;
            case eNameKind::eProperty: declarations += " " + name + ": 1;"; break;
            }
        }
        if (kind == eNameKind::eProperty)
            text += "* {" + declarations + " }\n";
        else
            text += selector + " { p: 1; }\n";
    }
    return text;
}

// Name nK is on line 2 + (K - 1) / s_namesALine: the rule of the name past the bound is dropped,
// and the ones before it are all kept.
TEST_P(SheetNameEdge, TheNamePastTheBoundStopsReading)
{
    NameEdgeCase const& c = GetParam();
    std::size_t const bound = StyleParser2::sc_maxNames;
    auto const parsed = parseText(sheetOfNames(c.kind, c.names));
    if (c.names <= bound) {
        EXPECT_EQ(parsed.rules().size(), 1 + (c.names - 1 + s_namesALine - 1) / s_namesALine);
        EXPECT_THAT(parsed.messages(), IsEmpty());
        EXPECT_FALSE(parsed.parser->isStopped());
    } else {
        std::size_t const line = 2 + (bound - 1) / s_namesALine;
        EXPECT_EQ(parsed.rules().size(), line - 1);
        EXPECT_THAT(parsed.messages(),
                    ElementsAre(parserErrorAt(int(line), "more than 8192 names or 16777216 bytes in the stylesheet at "
                                                         "name \"" + std::string(c.refusedName)
                                                             + "\": the rest of it is not read")));
        EXPECT_TRUE(parsed.parser->isStopped());
    }
}

INSTANTIATE_TEST_SUITE_P(Table, SheetNameEdge,
                         ::testing::Values(NameEdgeCase{"8192 with classes", eNameKind::eClass, 8192, ""},
                                           NameEdgeCase{"8193 with classes", eNameKind::eClass, 8193, "n8129"},
                                           NameEdgeCase{"8192 with styles", eNameKind::eStyle, 8192, ""},
                                           NameEdgeCase{"8193 with styles", eNameKind::eStyle, 8193, "n8129"},
                                           NameEdgeCase{"8192 with ids", eNameKind::eId, 8192, ""},
                                           NameEdgeCase{"8193 with ids", eNameKind::eId, 8193, "n8129"},
                                           NameEdgeCase{"8192 with attributes", eNameKind::eAttribute, 8192, ""},
                                           NameEdgeCase{"8193 with attributes", eNameKind::eAttribute, 8193, "n8192"},
                                           NameEdgeCase{"8192 with properties", eNameKind::eProperty, 8192, ""},
                                           NameEdgeCase{"8193 with properties", eNameKind::eProperty, 8193, "n8192"}),
                         [](auto const& info) { return std::to_string(info.index); });

// ---- imports ----

class SheetImportEdge : public ::testing::TestWithParam<unsigned> {
protected:
    TestSkin::TempFolder m_root;
    TestSkin::WorkingDirectory m_cwd{m_root.path()};
    TestSkin::CapturedMessages m_sinks;
    TestSkin::LibraryOnSkinSearch m_library;
};

// Through the manager, as the program reads a skin: sheets i0.css, i1.css... each of one rule.
TEST_P(SheetImportEdge, TheImportPastTheBoundIsNotRead)
{
    unsigned const imports = GetParam();
    std::string main;
    for (unsigned i = 0; i < imports; ++i) {
        std::string const name = "i" + std::to_string(i) + ".css";
        m_root.write("skin/stylesheets/" + name, "A { n: " + std::to_string(i) + "; }\n");
        main += "@import url('" + name + "');\n";
    }
    StyleSheet sheet(*ManagerContainer::get());
    StyleParser2 parser(&sheet);
    parser.processString(main);
    EXPECT_EQ(parser.getRules().size(), std::min(imports, StyleParser2::sc_maxImports));
    if (imports <= StyleParser2::sc_maxImports)
        EXPECT_THAT(m_sinks.messages(), IsEmpty());
    else
        EXPECT_THAT(m_sinks.messages(),
                    ElementsAre(HasSubstr(":1025 - " + parserErrorAt(1025, "more than 1024 imports in one load: "
                                                                           "stylesheet i1024.css and the imports "
                                                                           "after it are not read"))));
}

INSTANTIATE_TEST_SUITE_P(Table, SheetImportEdge, ::testing::Values(1024u, 1025u),
                         [](auto const& info) { return std::to_string(info.param); });

} // namespace
} // namespace ZV::ZWL
