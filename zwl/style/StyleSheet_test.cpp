// Style sheets: precedence, the values made per rule, the property cache, loading, and the
// manager with its built-in default sheet.

#include "cmake/TestPaths.h"
#include "zwl/style/StyleSheet.h"

#include "ui/font/Font.h"
#include "ui/font/testdata/TestFont.h"
#include "ui/picture/Picture.h"
#include "zwl/Core/Lib.h"
#include "zwl/resource/ManagerContainer.h"
#include "zwl/resource/testsupport/TestPictures.h"
#include "zwl/resource/testsupport/TestSkin.h"
#include "zwl/style/PropertyNames.h"
#include "zwl/style/StyleParser2.h"
#include "zwl/style/StyleSheetManager.h"
#include "zwl/style/StyleTestSupport.h"
#include "zwl/widget/Pane.h"
#include "zwl/widgets/Bar.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <boost/filesystem.hpp>

namespace ZV::ZWL {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using test::ClassWidget;

zv::symbol name(char const* text)
{
    return zv::symbol(std::string(text));
}

// The library started on a skin folder of its own in the working directory.
class StyleSheetTest : public ::testing::Test {
protected:

    // Dereferences the singleton that m_library started, so the reference is valid only while the
    // fixture lives.
    ManagerContainer& container() { return *ManagerContainer::get(); }
    // Parses the text with createDirect and does not load a file from the stylesheets folder;
    // pictures named in the text are still looked up in the skin when they are resolved, which
    // PicturePropertiesReachThePicture relies on.
    StyleSheet sheetOf(std::string const& text)
    {
        StyleSheet sheet(container());
        sheet.createDirect(text);
        return sheet;
    }
    // The value of the property for the widget, or none.
    static Property::tValue valueOf(StyleSheet const& sheet, Widget const& widget, char const* property)
    {
        // findProperty returns a pointer to a property held by the sheet, or null when no rule for
        // this name applies to the widget; an empty tValue then makes sameValue fail against any
        // expected value.
        Property const* p = sheet.findProperty(widget, name(property));
        return p ? p->getValue() : Property::tValue();
    }

    // Members are built in declaration order and destroyed in reverse: the folder exists before
    // the working directory moves into it, and the working directory is restored before the folder
    // is deleted.
    TestSkin::TempFolder m_root;
    TestSkin::WorkingDirectory m_cwd{m_root.path()};
    TestSkin::CapturedMessages m_sinks;
    TestSkin::LibraryOnSkinSearch m_library; // started after the sinks are captured, stopped before
};

TEST_F(StyleSheetTest, AmongEqualSpecificitiesTheEarlierRuleWins)
{
    // Trace for c: widget A matches both "A" rules and "*"; the type selector outranks "*", and of
    // the two equal A rules the earlier gives 1. B matches only "*" and gets 3. The styled A also
    // matches "A.s", whose class and style together outrank "A", so it gets 4.
    auto const sheet = sheetOf("A { c: 1; }\nA { c: 2; }\n* { c: 3; }\nA.s { c: 4; }");
    ClassWidget a("A"), b("B"), styled("A");
    styled.setStyle("s");
    EXPECT_TRUE(test::sameValue(valueOf(sheet, a, "c"), std::int32_t(1)));
    EXPECT_TRUE(test::sameValue(valueOf(sheet, b, "c"), std::int32_t(3)));
    EXPECT_TRUE(test::sameValue(valueOf(sheet, styled, "c"), std::int32_t(4)));
    // A name that no rule declares yields null, not an empty property.
    EXPECT_EQ(sheet.findProperty(a, name("missing")), nullptr);
}

// For one name: descending specificity, then earlier rules, earlier declarations, selectors in
// their order.
TEST_F(StyleSheetTest, RulesAreOrderedByPrecedence)
{
    // "A, B" with two declarations gives four entries, ordered declaration first and selector
    // second: (A,1), (B,1), (A,2), (B,2). "A.s" has the highest specificity and comes first, and
    // the later "B" rule sorts after all equal-specificity entries of the earlier rule.
    auto const sheet = sheetOf("A, B { c: 1; c: 2; }\nA.s { c: 3; }\nB { c: 4; }");
    std::vector<std::pair<std::string, std::int32_t>> order;
    // getRules maps each property name to its (selector, property) pairs in precedence order; at()
    // throws if the name has no entry, so a missing name fails the test.
    for (auto const& [selector, property] : sheet.getRules().at(name("c")))
        order.emplace_back(test::describeSelector(selector), *property.get<std::int32_t>());
    using Entry = std::pair<std::string, std::int32_t>;
    EXPECT_THAT(order, ElementsAre(Entry("A.s", 3), Entry("A", 1), Entry("B", 1), Entry("A", 2), Entry("B", 2),
                                   Entry("B", 4)));
}

// A font declared as a word comes before the font made from the rule's font declarations.
TEST_F(StyleSheetTest, ADeclaredFontHidesTheFontMadeForTheRule)
{
    // The sheet keeps both entries for "font" from the same rule, the declared word "no" and the
    // font made from font-size; because the word sorts first, the lookup returns it.
    auto const sheet = sheetOf("A { font: no; font-size: 14; }");
    auto const& fonts = sheet.getRules().at(properties::font);
    ASSERT_EQ(fonts.size(), 2u);
    EXPECT_EQ(fonts[0].second.getUnit(), Property::eString);
    EXPECT_EQ(fonts[1].second.getUnit(), Property::eFont);
    ClassWidget a("A");
    EXPECT_TRUE(sheet.findProperty(a, properties::font)->isNo());
}

TEST_F(StyleSheetTest, OnlyARulesOwnFontDeclarationsMakeItsFont)
{
    // Only A declares non-default font properties (size 14, bold). A.s declares only a colour and
    // A.t only the default size 12, so neither rule makes a font entry and just one font entry
    // exists.
    auto const sheet = sheetOf("A { font-size: 14; font-style: bold; }\nA.s { color: 1; }\nA.t { font-size: 12; }");
    ClassWidget plain("A"), s("A"), t("A");
    s.setStyle("s");
    t.setStyle("t");
    Property const* font = sheet.findProperty(s, properties::font);
    ASSERT_NE(font, nullptr);
    // The pointers are compared, so both lookups return the same stored property, not merely an
    // equal one.
    EXPECT_EQ(font, sheet.findProperty(plain, properties::font)); // A.s makes none: A's applies
    EXPECT_EQ(font->getUnit(), Property::eFont);
    // Without a font-name the font made from size and style still resolves to a font object.
    EXPECT_NE(*font->get<UIA::Font const*>(), nullptr);
    // Size 12 is the default: A.t makes no font either.
    EXPECT_EQ(sheet.findProperty(t, properties::font), font);
    EXPECT_EQ(sheet.getRules().at(properties::font).size(), 1u);
}

TEST_F(StyleSheetTest, PicturesAndDisplacementsAreMadePerRule)
{
    // relative-left and relative-top combine into picture-displacement (2, 3), with the "px"
    // suffix accepted. foreground-relative-top alone gives text-displacement (0, 4), with the
    // missing horizontal part taken as 0.
    auto const sheet = sheetOf("A { image: url('p.png'); fixed: 3; animations: 2; relative-left: 2; relative-top: 3px;"
                               " foreground-relative-top: 4; }\nA.s { image: no; dye-mask: url('m.png'); }");
    ClassWidget plain("A"), styled("A");
    styled.setStyle("s");
    Property const* picture = sheet.findProperty(plain, properties::picture);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->getUnit(), Property::ePicture);
    // No p.png is written in this test: the picture is not empty because it names a file, and the
    // file itself is not read until the picture is resolved.
    EXPECT_FALSE(picture->get<LazyPicture>()->isEmpty());
    // "no" in the more specific rule hides the picture with an empty one.
    Property const* hidden = sheet.findProperty(styled, properties::picture);
    ASSERT_NE(hidden, nullptr);
    EXPECT_TRUE(hidden->get<LazyPicture>()->isEmpty());
    EXPECT_NE(sheet.findProperty(styled, properties::dyeMaskPicture), nullptr);
    // Only A.s declares a dye mask, so the plain A widget has none.
    EXPECT_EQ(sheet.findProperty(plain, properties::dyeMaskPicture), nullptr);

    EXPECT_TRUE(test::sameValue(valueOf(sheet, plain, "picture-displacement"), GP::Point(2, 3)));
    EXPECT_TRUE(test::sameValue(valueOf(sheet, plain, "text-displacement"), GP::Point(0, 4)));
    // The declarations themselves stay ordinary properties.
    EXPECT_TRUE(test::sameValue(valueOf(sheet, plain, "image"), std::string("p.png")));
}

// An empty url names no file: it is the empty picture, with which a more specific rule clears the
// picture of a weaker one, as "no" does. Non-empty names are still checked.
TEST_F(StyleSheetTest, AnEmptyUrlClearsThePicture)
{
    // Written into skin/pictures so that the plain rule's picture really resolves, in contrast to
    // the cleared ones.
    m_root.write("skin/pictures/p.png", TestPictures::solidPng(4, 4, 0xFF00FF00));
    m_root.write("skin/stylesheets/main.css", "A { image: url('p.png'); dye-mask: url('p.png'); }\n"
                                              "A.s { image: url(''); dye-mask: url(\"\"); font-name: url(''); }\n"
                                              "A.t { image: url('../p.png'); }");
    StyleSheet sheet(container());
    sheet.load("main.css");
    ClassWidget plain("A"), cleared("A"), refused("A");
    cleared.setStyle("s");
    refused.setStyle("t");
    ASSERT_NE(sheet.findProperty(plain, properties::picture), nullptr);
    // resolve reads the file here; it returns a picture because p.png exists in the skin.
    EXPECT_NE(sheet.findProperty(plain, properties::picture)->get<LazyPicture>()->resolve(1.0f), nullptr);
    for (zv::symbol picture : {properties::picture, properties::dyeMaskPicture}) {
        Property const* p = sheet.findProperty(cleared, picture);
        ASSERT_NE(p, nullptr) << picture.string();
        EXPECT_EQ(p->getUnit(), Property::ePicture);
        EXPECT_TRUE(p->get<LazyPicture>()->isEmpty()) << picture.string();
        EXPECT_EQ(p->get<LazyPicture>()->resolve(1.0f), nullptr);
    }
    // Unlike pictures, an empty font name leaves the rule without a font entry at all, and A
    // declares no font, so the lookup yields null.
    EXPECT_EQ(sheet.findProperty(cleared, properties::font), nullptr); // an empty font name makes no font
    // The refused name makes no picture, so the weaker rule's picture shows.
    EXPECT_EQ(sheet.findProperty(refused, properties::picture), sheet.findProperty(plain, properties::picture));
    ASSERT_EQ(sheet.getErrors().size(), 1u);
    EXPECT_THAT(sheet.getErrors().begin()->second,
                ElementsAre(std::pair<std::uint32_t const, std::string>(
                    3u, "PARSER ERROR at line 3: refused image: resource name leaves its folder: \"../p.png\"")));
    // load also passes each sheet error to the message sink, prefixed with the file name and line.
    EXPECT_THAT(m_sinks.messages(), ElementsAre("Stylesheet error: main.css:3 - PARSER ERROR at line 3: refused image: "
                                                "resource name leaves its folder: \"../p.png\""));
}

// A font file missing from the skin is looked up and reported once per load, however many rules
// name it; each of those rules still gets its (empty) font.
TEST_F(StyleSheetTest, AMissingFontIsLookedUpOncePerLoad)
{
    m_root.write("skin/stylesheets/main.css", "A { font-name: url('missing.ttf'); font-size: 13; }\n"
                                              "B { font-name: url('missing.ttf'); font-size: 14; }\n"
                                              "C { font-name: url('missing.ttf'); font-style: bold; }\n"
                                              "D { font-name: url('other.ttf'); }\n"
                                              "E { font-name: url('other.ttf'); }");
    // The expected messages carry the absolute path under the temporary skin's fonts folder.
    std::string const missing = "ZWL::ManagerContainer::getResourceStream - can't find resource: "
        + (m_root.path() / "skin/fonts/missing.ttf").string();
    std::string const other = "ZWL::ManagerContainer::getResourceStream - can't find resource: "
        + (m_root.path() / "skin/fonts/other.ttf").string();
    StyleSheet sheet(container());
    ClassWidget a("A"), b("B"), c("C"), d("D"), e("E");
    // The same sheet object is loaded twice, and both loads report both fonts, so what is
    // remembered about missing fonts does not carry over from one load to the next.
    for (int load = 1; load <= 2; ++load) {
        m_sinks.clear();
        sheet.load("main.css");
        // Exactly two messages, in the order the fonts are first named, although three rules name
        // missing.ttf and two name other.ttf.
        EXPECT_THAT(m_sinks.messages(), ElementsAre(missing, other)) << "load " << load;
        for (ClassWidget const* widget : {&a, &b, &c, &d, &e}) {
            Property const* font = sheet.findProperty(*widget, properties::font);
            ASSERT_NE(font, nullptr) << widget->getClass().string();
            EXPECT_EQ(font->getUnit(), Property::eFont);
            // Every rule still gets its font entry, but the font it holds is null.
            EXPECT_EQ(*font->get<UIA::Font const*>(), nullptr) << widget->getClass().string();
        }
    }
}

// The updater's own sheet in a skin without its fonts: each missing font is reported once.
TEST_F(StyleSheetTest, TheUpdatersSheetWithoutItsFontsReportsEachOnce)
{
    // The sheet is read from the source tree; the temporary skin gets this one file and no fonts.
    std::ifstream in((boost::filesystem::path(zv::test::sourceDir()) / "updater/skin/FirmwareUpdaterStyles.txt").string(),
                     std::ios::binary);
    std::string const text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(text.empty());
    m_root.write("skin/stylesheets/FirmwareUpdaterStyles.txt", text);
    StyleSheet sheet(container());
    sheet.load("FirmwareUpdaterStyles.txt");
    // Missing fonts raise messages but no sheet errors.
    EXPECT_THAT(sheet.getErrors(), IsEmpty());
    ASSERT_FALSE(m_sinks.messages().empty());
    std::set<std::string> const distinct(m_sinks.messages().begin(), m_sinks.messages().end());
    // The set and the list have the same size only if no message appears twice.
    EXPECT_EQ(distinct.size(), m_sinks.messages().size());
    // Every message refers to the fonts folder, so the sheet names no other missing resource.
    for (std::string const& message : m_sinks.messages())
        EXPECT_NE(message.find("can't find resource: " + (m_root.path() / "skin/fonts/").string()), std::string::npos)
            << message;
}

// The picture is read with the rule's picture properties; a negative frame count is not one.
TEST_F(StyleSheetTest, PicturePropertiesReachThePicture)
{
    m_root.write("skin/pictures/p.png", TestPictures::solidPng(8, 12, 0xFF00FF00));
    // The 8x12 picture gets three frames and a fixed top of 2 from rule A; rule B's frame count of
    // -2 is treated as no frame count.
    auto const sheet = sheetOf("A { image: url('p.png'); animations: 3; fixed-top: 2; }\n"
                               "B { image: url('p.png'); animations: -2; }");
    ClassWidget a("A"), b("B");
    UIA::Picture const* framed = sheet.findProperty(a, properties::picture)->get<LazyPicture>()->resolve(1.0f);
    ASSERT_NE(framed, nullptr);
    EXPECT_EQ(framed->getNumAnimations(), 3u);
    EXPECT_EQ(framed->getFixedTop(), 2);
    // With fixed-top set, the picture reports that it can be resized vertically.
    EXPECT_TRUE(framed->isVertResizable());
    UIA::Picture const* plain = sheet.findProperty(b, properties::picture)->get<LazyPicture>()->resolve(1.0f);
    ASSERT_NE(plain, nullptr);
    // A picture resolved for B reports 0 frames, not the negative count.
    EXPECT_EQ(plain->getNumAnimations(), 0u);
}

// Each declaration is stored once per selector: a rule whose copies would exceed the budget is
// dropped with the ones after it.
TEST_F(StyleSheetTest, RulesBeyondTheComplexityBudgetAreDropped)
{
    // 1000 selectors (A plus 999 copies) times 600 declarations would store 600000 copies of the
    // declaration, enough to exceed the parser's budget.
    std::string selectors = "A";
    for (int i = 0; i < 999; ++i)
        selectors += ", A";
    std::string declarations;
    for (int i = 0; i < 600; ++i)
        declarations += "x: 1; ";
    StyleSheet sheet(container());
    // The parser is driven directly so that its rule list can be checked before the sheet takes it
    // over.
    StyleParser2 parser(&sheet);
    // processString still returns true: the rule over budget is reported as an error, not as a
    // failure of the whole text.
    ASSERT_TRUE(parser.processString("B { y: 1; }\n" + selectors + " {" + declarations + "}\nC { z: 1; }"));
    // Only B remains; the rule over budget and C after it were never added.
    EXPECT_EQ(parser.getRules().size(), 1u); // dropped while it was read, not after
    // The sheet sees the parsed rules only after this call.
    sheet.transferParsedRules(parser);
    ClassWidget a("A"), b("B"), c("C");
    EXPECT_NE(sheet.findProperty(b, name("y")), nullptr);
    EXPECT_EQ(sheet.findProperty(a, name("x")), nullptr);
    EXPECT_EQ(sheet.findProperty(c, name("z")), nullptr);
    ASSERT_EQ(parser.getErrors().size(), 1u);
    EXPECT_THAT(parser.getErrors().begin()->second,
                ElementsAre(std::pair<std::uint32_t const, std::string>(
                    2u, "PARSER ERROR at line 2: stylesheet too complex: this rule and the ones after it are ignored")));
}

TEST_F(StyleSheetTest, ReloadingClearsTheCache)
{
    StyleSheet sheet = sheetOf("A { c: 1; }");
    ClassWidget a("A");
    EXPECT_TRUE(test::sameValue(valueOf(sheet, a, "c"), std::int32_t(1)));
    // createDirect replaces the rules of a sheet that has already been used; the lookup below
    // would return the old property if a's cache entry survived.
    sheet.createDirect("B { c: 2; }");
    EXPECT_EQ(sheet.findProperty(a, name("c")), nullptr);
}

// The cache holds what class, style, id and ancestors allow; states and attributes are tested
// on every lookup.
TEST_F(StyleSheetTest, StatesAndAttributesAreTestedAtEveryLookup)
{
    // The :over rule and the attribute rule match by class and differ only in state or attribute,
    // which is what the cache leaves to each lookup.
    auto const sheet = sheetOf("Button { bg: 1; }\nButton:over { bg: 2; }\nButton[kind=x] { at: 1; }");
    Pane pane;
    auto button = std::make_shared<ClassWidget>("Button");
    // The pane keeps the hover state, so the button has to be its root before setOver can apply to
    // it.
    pane.setRoot(button, "root");
    // The cache for bg holds both rules while the button is not hovered, because states are
    // filtered later.
    EXPECT_EQ(sheet.getPropertyCache(*button, name("bg")).size(), 2u);
    EXPECT_TRUE(test::sameValue(valueOf(sheet, *button, "bg"), std::int32_t(1)));
    pane.setOver(button);
    EXPECT_TRUE(test::sameValue(valueOf(sheet, *button, "bg"), std::int32_t(2)));
    EXPECT_EQ(sheet.collectPropertyRules(*button, name("bg")).size(), 2u); // states not tested
    pane.setOver(nullptr);
    EXPECT_TRUE(test::sameValue(valueOf(sheet, *button, "bg"), std::int32_t(1)));

    EXPECT_EQ(sheet.findProperty(*button, name("at")), nullptr);
    EXPECT_TRUE(sheet.collectPropertyRules(*button, name("at")).empty());
    // No cache entry is dropped here: attributes are tested at each lookup, so setting one is
    // enough.
    button->setAttribute(name("kind"), "x");
    EXPECT_NE(sheet.findProperty(*button, name("at")), nullptr);
    EXPECT_EQ(sheet.collectPropertyRules(*button, name("at")).size(), 1u);
}

TEST_F(StyleSheetTest, DroppedCacheEntriesFollowANewStyle)
{
    // The first lookup is made while a has no style, so nothing matches "A.s".
    auto const sheet = sheetOf("A.s { c: 1; }");
    ClassWidget a("A");
    EXPECT_EQ(sheet.findProperty(a, name("c")), nullptr);
    a.setStyle("s");
    // removeFromCache drops a's entries, so the next lookup is computed again with the new style.
    sheet.removeFromCache(&a);
    EXPECT_NE(sheet.findProperty(a, name("c")), nullptr);
}

// A copy keeps the rules but never the source's cache, whose entries point into the source.
TEST_F(StyleSheetTest, ACopyHasItsOwnCache)
{
    ClassWidget a("A");
    // The source lives on the heap so that reset can destroy it while the copies live on.
    auto source = std::make_unique<StyleSheet>(sheetOf("A { c: 1; }"));
    ASSERT_NE(source->findProperty(a, name("c")), nullptr); // fills the source's cache
    StyleSheet copy(*source);
    StyleSheet assigned(container());
    assigned = *source;
    source.reset();
    for (StyleSheet const* sheet : {&copy, &assigned}) {
        Property const* c = sheet->findProperty(a, name("c"));
        ASSERT_NE(c, nullptr);
        // The result is compared with the copy's own first rule for c, which shows it did not come
        // from the destroyed source.
        EXPECT_EQ(c, &sheet->getRules().at(name("c")).front().second);
    }
}

TEST_F(StyleSheetTest, LoadingReadsTheSkinAndKeepsItsErrors)
{
    m_root.write("skin/stylesheets/main.css", "\xEF\xBB\xBF@import url('parts.css');\nA { c: 2; }\n.x");
    m_root.write("skin/stylesheets/parts.css", "B { c: 3; }");
    StyleSheet sheet = sheetOf("A { c: 1; }");
    // A successful load replaces the rules that createDirect made, so A gets 2 rather than 1.
    sheet.load("main.css");
    ClassWidget a("A"), b("B");
    EXPECT_TRUE(test::sameValue(valueOf(sheet, a, "c"), std::int32_t(2)));
    EXPECT_TRUE(test::sameValue(valueOf(sheet, b, "c"), std::int32_t(3)));
    ASSERT_EQ(sheet.getErrors().size(), 1u);
    EXPECT_THAT(sheet.getErrors().begin()->second,
                ElementsAre(std::pair<std::uint32_t const, std::string>(
                    3u, "PARSER ERROR at line 3: Expecting statement, whitespace or eoi")));
}

TEST_F(StyleSheetTest, MissingAndRefusedSheetsLeaveTheRules)
{
    m_root.write("skin/stylesheets/wide.css", std::string("\xFF\xFE\x41\x00", 4));
    // One byte over sc_maxSheetSize.
    m_root.write("skin/stylesheets/big.css", std::string(StyleParser2::sc_maxSheetSize + 1, ' '));
    StyleSheet sheet = sheetOf("A { c: 1; }");
    ClassWidget a("A");
    // A missing file, the wide text, the oversized file and a name leaving the folder each make
    // load return false, keep the previous rules and record no sheet error.
    for (char const* missing : {"none.css", "wide.css", "big.css", "../main.css"}) {
        EXPECT_FALSE(sheet.load(missing)) << missing;
        EXPECT_TRUE(test::sameValue(valueOf(sheet, a, "c"), std::int32_t(1))) << missing;
        EXPECT_THAT(sheet.getErrors(), IsEmpty());
    }
}

// A sheet from which no rule is read would leave every widget unstyled: it is not taken, like a
// refused sheet, and the last message says why.
TEST_F(StyleSheetTest, ASheetWithoutRulesIsNotTaken)
{
    StyleSheet sheet = sheetOf("A { c: 1; }");
    ClassWidget a("A");
    // Each text is taken as a whole and yields no rule; "A { }" has a selector but no declaration.
    for (std::string const text :
         {"", "  \n// nothing\n/* nothing */\n", "@define $a 1;\n", ".x\n{ c: 2; }\n", "A { }\n"}) {
        m_root.write("skin/stylesheets/empty.css", text);
        m_sinks.clear();
        EXPECT_FALSE(sheet.load("empty.css")) << text;
        EXPECT_TRUE(test::sameValue(valueOf(sheet, a, "c"), std::int32_t(1))) << text;
        ASSERT_FALSE(m_sinks.messages().empty()) << text;
        EXPECT_EQ(m_sinks.messages().back(),
                  "Stylesheet error: empty.css:0 - no rule read from the stylesheet: it is not used");
    }
    m_root.write("skin/stylesheets/empty.css", "A { c: 2; }");
    // Once the same file has a rule, it is taken and replaces the older A rule.
    EXPECT_TRUE(sheet.load("empty.css"));
    EXPECT_TRUE(test::sameValue(valueOf(sheet, a, "c"), std::int32_t(2)));
}

TEST_F(StyleSheetTest, PictureAndFontNamesLeavingTheSkinAreRefused)
{
    // Three ways out of a folder: an absolute name, a leading "..", and "a/../../", where "a/.."
    // returns to the folder and the second ".." leaves it.
    m_root.write("skin/stylesheets/main.css",
                 "A { image: url('/etc/x.png'); }\nB { dye-mask: url('../x.png'); }\nC { font-name: url('a/../../f.ttf'); }");
    StyleSheet sheet(container());
    sheet.load("main.css");
    ClassWidget a("A"), b("B"), c("C");
    EXPECT_EQ(sheet.findProperty(a, properties::picture), nullptr);
    EXPECT_EQ(sheet.findProperty(b, properties::dyeMaskPicture), nullptr);
    EXPECT_EQ(sheet.findProperty(c, properties::font), nullptr);
    ASSERT_EQ(sheet.getErrors().size(), 1u);
    std::vector<std::string> messages;
    // The errors come out in line order because they are kept per line.
    for (auto const& [line, text] : sheet.getErrors().begin()->second)
        messages.push_back(text);
    EXPECT_THAT(messages, ElementsAre("PARSER ERROR at line 0: refused image: absolute resource name: \"/etc/x.png\"",
                                      "PARSER ERROR at line 2: refused dye-mask: resource name leaves its folder: \"../x.png\"",
                                      "PARSER ERROR at line 3: refused font-name: resource name leaves its folder: "
                                      "\"a/../../f.ttf\""));
}

// A skin is outside input: a link in it that leads out of the folder a name is looked up in is
// refused like "..", for every kind of name a sheet gives, whether it links a file or a folder.
// What lies outside (a sheet, a picture, a font) would be read otherwise.
struct LinkCase {
    // Used as the gtest name of the case by PrintTo and by the name generator below.
    char const* name;
    char const* sheet;   // main.css, naming a link
    char const* message; // the one sheet error
};

// gtest prints a parameter with this function, so a failure shows the case name.
void PrintTo(LinkCase const& c, std::ostream* out) { *out << c.name; }

class StyleSheetLinkTest : public StyleSheetTest, public ::testing::WithParamInterface<LinkCase> {
protected:
    // Runs after the base fixture, so the working directory and the library already point at the
    // temporary skin.
    StyleSheetLinkTest()
    {
        namespace bfs = boost::filesystem;
        // Holds a sheet, a picture and a font outside the skin, each usable if a link to it were
        // followed.
        bfs::path const outside = m_root.path() / "outside";
        m_root.write("outside/outer.css", "A { c: 9; }");
        m_root.write("outside/x.png", TestPictures::solidPng(2, 2, 0xFF00FF00));
        m_root.write("outside/f.ttf", UIA::TestFont::read());
        for (char const* folder : {"stylesheets", "pictures", "fonts"}) {
            // The folder must exist before a link can be put into it.
            bfs::create_directories(m_root.path() / "skin" / folder);
            // In each of the three folders "updir" links to the outside folder, so names through
            // it lead out by way of a folder link.
            bfs::create_directory_symlink(outside, m_root.path() / "skin" / folder / "updir");
        }
        // One file link per folder, so each kind of name can also lead out through a file link.
        bfs::create_symlink(outside / "outer.css", m_root.path() / "skin/stylesheets/link.css");
        bfs::create_symlink(outside / "x.png", m_root.path() / "skin/pictures/link.png");
        bfs::create_symlink(outside / "f.ttf", m_root.path() / "skin/fonts/link.ttf");
    }
};

TEST_P(StyleSheetLinkTest, ALinkOutOfTheFolderIsRefusedLikeDotDot)
{
    LinkCase const& c = GetParam();
    m_root.write("skin/stylesheets/main.css", c.sheet);
    StyleSheet sheet(container());
    // main.css itself lies inside the folder, so the load succeeds; only the linked name is
    // refused.
    ASSERT_TRUE(sheet.load("main.css"));
    ClassWidget a("A");
    // c: 9 comes from outer.css and would show only if the import through the link were followed.
    EXPECT_EQ(sheet.findProperty(a, name("c")), nullptr) << "the sheet outside was read";
    EXPECT_EQ(sheet.findProperty(a, properties::picture), nullptr);
    EXPECT_EQ(sheet.findProperty(a, properties::dyeMaskPicture), nullptr);
    EXPECT_EQ(sheet.findProperty(a, properties::font), nullptr);
    std::vector<std::string> messages;
    for (auto const& [file, byLine] : sheet.getErrors())
        for (auto const& [line, text] : byLine)
            messages.push_back(text);
    EXPECT_THAT(messages, ElementsAre(c.message));
    // Nothing outside is reached by the lookup itself either (as when a picture is drawn).
    for (auto const& [linked, type] : {std::pair{"link.css", ManagerContainer::eStyleSheet},
                                     std::pair{"updir/outer.css", ManagerContainer::eStyleSheet},
                                     std::pair{"link.png", ManagerContainer::ePicture},
                                     std::pair{"updir/x.png", ManagerContainer::ePicture},
                                     std::pair{"link.ttf", ManagerContainer::eFont},
                                     std::pair{"updir/f.ttf", ManagerContainer::eFont}})
        EXPECT_EQ(container().getResourceStream(linked, type, false), nullptr) << linked;
}

// The lambda turns each case's name into the test name.
INSTANTIATE_TEST_SUITE_P(
    Links, StyleSheetLinkTest,
    ::testing::Values(
        LinkCase{"ImportOfAFile", "@import url('link.css');\nB { b: 1; }\n",
                 "PARSER ERROR at line 1: refused import of stylesheet link.css: resource name leaves its folder: "
                 "\"link.css\""},
        LinkCase{"ImportThroughAFolder", "@import url('updir/outer.css');\nB { b: 1; }\n",
                 "PARSER ERROR at line 1: refused import of stylesheet updir/outer.css: resource name leaves its "
                 "folder: \"updir/outer.css\""},
        LinkCase{"PictureOfAFile", "A { image: url('link.png'); }\n",
                 "PARSER ERROR at line 0: refused image: resource name leaves its folder: \"link.png\""},
        LinkCase{"PictureThroughAFolder", "A { image: url('updir/x.png'); }\n",
                 "PARSER ERROR at line 0: refused image: resource name leaves its folder: \"updir/x.png\""},
        LinkCase{"DyeMaskOfAFile", "A { dye-mask: url('link.png'); }\n",
                 "PARSER ERROR at line 0: refused dye-mask: resource name leaves its folder: \"link.png\""},
        LinkCase{"DyeMaskThroughAFolder", "A { dye-mask: url('updir/x.png'); }\n",
                 "PARSER ERROR at line 0: refused dye-mask: resource name leaves its folder: \"updir/x.png\""},
        LinkCase{"FontOfAFile", "A { font-name: url('link.ttf'); }\n",
                 "PARSER ERROR at line 0: refused font-name: resource name leaves its folder: \"link.ttf\""},
        LinkCase{"FontThroughAFolder", "A { font-name: url('updir/f.ttf'); }\n",
                 "PARSER ERROR at line 0: refused font-name: resource name leaves its folder: \"updir/f.ttf\""}),
    [](auto const& info) { return std::string(info.param.name); });

// Links that stay inside their folder are followed: a skin may name one file twice.
TEST_F(StyleSheetTest, LinksThatStayInsideTheirFolderAreFollowed)
{
    namespace bfs = boost::filesystem;
    // Three links that stay inside: a relative file link, a folder link to its own folder, and an
    // absolute file link whose target lies in the same fonts folder.
    bfs::path const skin = m_root.path() / "skin";
    m_root.write("skin/stylesheets/parts/inner.css", "A { c: 3; }");
    m_root.write("skin/pictures/real.png", TestPictures::solidPng(2, 2, 0xFF00FF00));
    m_root.write("skin/fonts/real.ttf", UIA::TestFont::read());
    bfs::create_symlink("parts/inner.css", skin / "stylesheets/alias.css");
    // "same" leads back to pictures itself, so "same/same/real.png" still names real.png inside
    // the folder.
    bfs::create_directory_symlink(".", skin / "pictures/same");
    // The target is given as an absolute path yet is accepted, so a link is judged by where it
    // leads, not by how its target is written.
    bfs::create_symlink(skin / "fonts/real.ttf", skin / "fonts/alias.ttf");
    m_root.write("skin/stylesheets/main.css", "@import url('alias.css');\n"
                                              "A { image: url('same/real.png'); dye-mask: url('same/same/real.png');"
                                              " font-name: url('alias.ttf'); }\n");
    StyleSheet sheet(container());
    ASSERT_TRUE(sheet.load("main.css"));
    EXPECT_THAT(sheet.getErrors(), IsEmpty());
    ClassWidget a("A");
    // c: 3 comes from parts/inner.css, reached through alias.css.
    EXPECT_TRUE(test::sameValue(valueOf(sheet, a, "c"), std::int32_t(3)));
    Property const* picture = sheet.findProperty(a, properties::picture);
    ASSERT_NE(picture, nullptr);
    EXPECT_NE(picture->get<LazyPicture>()->resolve(1.0f), nullptr);
    Property const* mask = sheet.findProperty(a, properties::dyeMaskPicture);
    ASSERT_NE(mask, nullptr);
    EXPECT_NE(mask->get<LazyPicture>()->resolve(1.0f), nullptr);
    Property const* font = sheet.findProperty(a, properties::font);
    ASSERT_NE(font, nullptr);
    EXPECT_NE(*font->get<UIA::Font const*>(), nullptr);
}

// The folder of a kind of name is itself a link out of the skin: nothing in it is read.
TEST_F(StyleSheetTest, AFolderOfTheSkinLinkedOutOfItIsRefused)
{
    m_root.write("outside/x.png", TestPictures::solidPng(2, 2, 0xFF00FF00));
    boost::filesystem::create_directories(m_root.path() / "skin");
    // The pictures folder itself is the link, so even a plain name with no "..", link or slash is
    // refused.
    boost::filesystem::create_directory_symlink(m_root.path() / "outside", m_root.path() / "skin/pictures");
    // whyResourceIsRefused returns the reason as a string, the same wording that the sheet errors
    // carry.
    EXPECT_EQ(container().whyResourceIsRefused("x.png", ManagerContainer::ePicture),
              std::optional<std::string>("resource name leaves its folder: \"x.png\""));
    EXPECT_EQ(container().getResourceStream("x.png", ManagerContainer::ePicture, false), nullptr);
}

// ---- the manager ----

TEST_F(StyleSheetTest, TheBuiltInDefaultSheet)
{
    // The length of the built-in text is fixed here, so any change to that text must update this
    // number.
    EXPECT_EQ(std::strlen(StyleSheetManager::sc_defaultStyleSheet), 346u);
    StyleSheetManager& manager = *StyleSheetManager::get();
    StyleSheet const& sheet = manager.getDefaultStyleSheet();
    // The default has no name until loadDefault is given one.
    EXPECT_EQ(manager.getDefaultStyleSheetName(), "");
    Pane pane;
    auto label = std::make_shared<ClassWidget>("Label");
    pane.setRoot(label, "root");
    // The bar is not placed in the pane; it is matched by its own class.
    auto bar = std::make_shared<Bar>();
    EXPECT_TRUE(test::sameValue(valueOf(sheet, *label, "background-color"), std::uint32_t(0xFFC0C0C0)));
    EXPECT_TRUE(test::sameValue(valueOf(sheet, *label, "background-border-color"), std::uint32_t(0xFF808080)));
    EXPECT_TRUE(test::sameValue(valueOf(sheet, *label, "foreground-color"), std::uint32_t(0xFF000000)));
    EXPECT_TRUE(test::sameValue(valueOf(sheet, *bar, "background-color"), std::uint32_t(0xFF202020)));
    // The hover state gives the label a different background from the built-in sheet.
    pane.setOver(label);
    EXPECT_TRUE(test::sameValue(valueOf(sheet, *label, "background-color"), std::uint32_t(0xFFD0D0D0)));
    EXPECT_TRUE(sheet.getErrors().empty());
}

TEST_F(StyleSheetTest, LoadDefaultKeepsTheNameAndLoadsOnce)
{
    m_root.write("skin/stylesheets/app.css", "Label { foreground-color: #123456; }");
    StyleSheetManager& manager = *StyleSheetManager::get();
    ClassWidget label("Label");
    // A missing file leaves the built-in default in place and returns false, and the second call
    // tries again instead of treating the name as loaded.
    EXPECT_FALSE(manager.loadDefault("none.css"));
    EXPECT_FALSE(manager.loadDefault("none.css")) << "still not the named sheet";
    // The name is kept even though the file could not be read.
    EXPECT_EQ(manager.getDefaultStyleSheetName(), "none.css");
    EXPECT_TRUE(test::sameValue(valueOf(manager.getDefaultStyleSheet(), label, "foreground-color"),
                                std::uint32_t(0xFF000000)));

    EXPECT_TRUE(manager.loadDefault("app.css"));
    EXPECT_TRUE(test::sameValue(valueOf(manager.getDefaultStyleSheet(), label, "foreground-color"),
                                std::uint32_t(0xFF123456)));
    m_root.write("skin/stylesheets/app.css", "Label { foreground-color: #654321; }");
    // The file was rewritten, but a name equal to the loaded default returns true without reading
    // the file, so the old colour stays.
    EXPECT_TRUE(manager.loadDefault("app.css")); // the same name again: not read
    EXPECT_TRUE(test::sameValue(valueOf(manager.getDefaultStyleSheet(), label, "foreground-color"),
                                std::uint32_t(0xFF123456)));
}

TEST_F(StyleSheetTest, TheManagerServesNamedSheetsAndDropsCachesOfAWidget)
{
    StyleSheetManager& manager = *StyleSheetManager::get();
    // The first request for a name creates its sheet; later requests return the same object.
    StyleSheet& own = manager.getStyleSheet("own");
    EXPECT_EQ(&manager.getStyleSheet("own"), &own);
    // The empty name gives the default sheet rather than a new named one.
    EXPECT_EQ(&manager.getStyleSheet(""), &manager.getDefaultStyleSheet());
    own.createDirect("A.s { c: 1; }");
    ClassWidget a("A");
    EXPECT_EQ(own.findProperty(a, name("c")), nullptr);
    a.setStyle("s");
    // removeFromCaches reaches named sheets as well, so the new style takes effect in "own".
    manager.removeFromCaches(&a);
    EXPECT_NE(own.findProperty(a, name("c")), nullptr);
}

} // namespace
} // namespace ZV::ZWL

namespace ZV::ZWL {
namespace {

// Stopping the library while widgets that used the sheets and drawing caches still live: their
// later destruction finds no manager and touches nothing that went with it.
TEST(StyleLibraryStop, WidgetsOutlivingTheLibraryAreSafe)
{
    // No fixture is used here: the library is started and stopped by hand so that widgets can
    // outlive it.
    ASSERT_TRUE(Lib::init());
    auto pane = std::make_unique<Pane>();
    auto bar = std::make_shared<Bar>();
    pane->setRoot(bar, "root");
    auto label = std::make_shared<ClassWidget>("Label");
    bar->insertChildWidget(label, "label");
    StyleSheetManager& manager = *StyleSheetManager::get();
    // The lookup fills the default sheet's cache for the label.
    EXPECT_NE(manager.getDefaultStyleSheet().findProperty(*label, name("background-color")), nullptr);
    // This adds a drawing cache entry for the label, held by the manager.
    manager.getDrawingCache(*label);
    Lib::deInit();
    // After deInit the manager is gone, and get returns null.
    EXPECT_EQ(StyleSheetManager::get(), nullptr);
    // Every step from here on runs without a manager; the test passes if none of them fails or
    // crashes.
    label->setStyle("other"); // drops cache entries: there is no sheet any more
    bar->eraseChild(*label);
    label.reset();
    pane.reset();
    bar.reset();
}

} // namespace
} // namespace ZV::ZWL
