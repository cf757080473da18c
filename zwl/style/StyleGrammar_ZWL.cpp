// The style-sheet grammar, built with Boost.Spirit Qi. This is the only translation unit that
// compiles Qi: keep it so (the rules are costly to compile).
//
// Reading model:
// - Rules carry no attributes except the few texts (identifiers, strings); everything else is
//   collected by semantic actions into the grammar's working state, as the text is read.
// - `a > b` is an expectation point: once a matched, a failing b throws, and the innermost rule
//   with an error handler reports "Expecting <name of b>" and resynchronises.
// - Line breaks are counted by the action of EOL when read; backtracking never takes them back.
// - Lookahead uses QuietWS, which reads the same text without counting.
// - Reading stops when the parser says so (message cap, byte budget, bound on names): no statement,
//   selector or declaration begins any more, and the next error handler moves to the end. The
//   guard never stands in a sequence before a rule whose error handler may move the position
//   and then fail (Style): the sequence would take that move back.

#include "zwl/style/StyleGrammar_ZWL.h"

#include "zwl/style/StyleParser2.h"

#include <boost/spirit/include/qi.hpp>

#include <fmt/format.h>

#include <map>
#include <utility>
#include <vector>

namespace ZV::ZWL {

namespace qi = boost::spirit::qi;
namespace enc = boost::spirit::standard;

namespace {

using tIterator = char const*;
using tRule = qi::rule<tIterator>;
using tTextRule = qi::rule<tIterator, std::string()>;

// Names of expectation points that are reported as descriptions.
std::map<std::string, std::string> const s_collDebugInfo = {
    {"eoi", "statement, whitespace or eoi"},
    {"{", "selector relation operator or {"},
    {"}", "} or ;"},
    {"Attribute", "attribute declaration"},
    {"QuotedString", "string"},
};

// What an expectation point names: a character or fixed text itself, else the parser's tag (a
// rule's name, "sequence", "unsigned-integer", "eoi", ...).
std::string describe(boost::spirit::info const& what)
{
    std::string name = what.tag;
    if (what.tag == "literal-char" || what.tag == "literal-string") {
        if (auto const* text = boost::get<boost::spirit::utf8_string>(&what.value))
            name = *text;
    }
    auto const it = s_collDebugInfo.find(name);
    return it == s_collDebugInfo.end() ? name : it->second;
}

// Where reading resumes after an error caught by a rule.
enum class eResume { eAfter, eAt };

} // namespace

struct StyleGrammar::tImpl {
    tImpl(StyleParser2* parser, std::string const& sourceName);

    StyleParser2* m_pParser;
    std::string m_source;
    std::uint32_t m_line = 1;
    std::int32_t m_ruleStartLine = 0;

    StyleParser2::tSimpleSelector m_simple;
    std::vector<StyleParser2::tSimpleSelector> m_chain;
    bool m_chainTooLong = false; // more simple selectors than a selector may have
    std::string m_declarationName;
    StyleParser2::tPropertyValue m_declarationValue; // no value until the first declaration ends
    StyleParser2::tRule m_rule;
    std::size_t m_ruleSelectorBytes = 0;    // of m_rule's selectors
    std::size_t m_ruleDeclarationBytes = 0; // of m_rule's declarations

    // Scratch of the value being read.
    StyleParser2::tPropertyValue m_value;
    std::string m_quoted;
    std::vector<std::uint32_t> m_colorComponents;
    std::string m_constantName;
    StyleParser2::tAttrSelector m_attribute;
    bool m_stateNegated = false;

    qi::symbols<char, Property::eUnit> m_units;
    qi::symbols<char, AttibuteSelector::eRule> m_attributeOps;

    tRule Reading, EOL, QuietEOL, LineComment, BlockComment, QuietBlockComment, Blank, WS, QuietWS, Comma, Semicolon,
        LParen, RParen;
    tTextRule Identifier, IdentTail, TypeName, QuotedString;
    tRule ConstIdentifier;
    tRule SubType, TypeSelector, StyleSelector, ElementSelector, AttributeOp, Attribute, AttributeSelector, StateName,
        StateSelector, SimpleSelector, ChildRelation, DescendantRelation, SelectorRelations, Selector, Selectors;
    tRule URL, ColorList, RGB, RGBA, HexColor, Color, Unit, IntegerFollow, Number, NumericProperty, BoolProperty,
        URLProperty, ColorProperty, ConstantProperty, StringProperty, PropertyValue;
    tRule Declaration, Properties, Style, ConstantBody, Constant, Import, ATDeclaration, Statement, Stylesheet;

    void countLine();
    void report(std::string const& message)
    {
        m_pParser->addErrorMessage(m_line, fmt::format("PARSER ERROR at line {}: {}", m_line, message));
    }
    void recover(tIterator& first, tIterator last, tIterator errorAt, boost::spirit::info const& what, char resync,
                 eResume resume);
    tIterator scanFor(tIterator from, tIterator last, char resync);

    void setValue(Property::tValue value, Property::eUnit unit) { m_value = {std::move(value), unit}; }
    void formColor(bool withAlpha);
    void finishSimpleSelector();
    void finishSelector();
    void finishDeclaration();
    void finishStyle();
    void checkRuleBudget();
};

StyleGrammar::tImpl::tImpl(StyleParser2* parser, std::string const& sourceName)
    : m_pParser(parser), m_source(sourceName)
{
    using qi::lit;
    using enc::char_;
    using enc::no_case;

    m_units.add("px", Property::ePixels)("%", Property::ePercent);
    m_attributeOps.add("=", AttibuteSelector::eEquals)("^=", AttibuteSelector::eBeginsWith)(
        "$=", AttibuteSelector::eEndsWith)("*=", AttibuteSelector::eContains)("!=", AttibuteSelector::eNotEquals);

    // Fails once the parser has stopped reading.
    Reading = qi::eps[([this](qi::unused_type, auto& /*context*/, bool& pass) { pass = !m_pParser->isStopped(); })];

    // ---- whitespace, comments and tokens ----
    EOL = (lit("\r\n") | lit('\r') | lit('\n'))[([this] { countLine(); })];
    QuietEOL = lit("\r\n") | lit('\r') | lit('\n');
    LineComment = lit("//") >> *(char_ - char_("\r\n"));
    BlockComment = lit("/*") >> *((char_ - char_("\r\n") - lit("*/")) | EOL) >> lit("*/");
    QuietBlockComment = lit("/*") >> *(char_ - lit("*/")) >> lit("*/");
    Blank = char_(" \t");
    WS = +(Blank | LineComment | BlockComment | EOL);
    QuietWS = +(Blank | LineComment | QuietBlockComment | QuietEOL);
    Comma = lit(',') >> -WS;
    Semicolon = lit(';') >> -WS;
    LParen = lit('(') >> -WS;
    RParen = -WS >> lit(')');
    Identifier %= char_("_a-zA-Z") >> *(char_("a-zA-Z0-9_") | char_('-'));
    IdentTail %= *(char_("a-zA-Z0-9_") | char_('-'));
    ConstIdentifier = lit('$') > Identifier[([this](std::string const& name) { m_constantName = name; })];
    QuotedString %= (lit('"') > *(char_ - char_("\"\r\n")) > lit('"'))
        | (lit('\'') > *(char_ - char_("'\r\n")) > lit('\''));

    // ---- selectors ----
    TypeName %= enc::string("*") | Identifier;
    SubType = lit('<') > -WS > Identifier[([this](std::string const& name) { m_simple.subType = name; })] > -WS
        > lit('>');
    TypeSelector = TypeName[([this](std::string const& type) {
        m_simple.type = type;
        m_simple.subType.clear();
    })] >> -SubType;
    StyleSelector = lit('.') > IdentTail[([this](std::string const& style) { m_simple.style = style; })];
    ElementSelector = lit('#') > IdentTail[([this](std::string const& id) { m_simple.id = id; })];
    AttributeOp = m_attributeOps[([this](AttibuteSelector::eRule rule) { m_attribute.rule = rule; })];
    Attribute = Identifier[([this](std::string const& name) { m_attribute.name = m_pParser->nameSymbol(name, m_line); })]
        > AttributeOp
        > Identifier[([this](std::string const& value) { m_attribute.value = value; })];
    AttributeSelector = lit('[') > -WS > Attribute[([this] { m_simple.attributes.push_back(m_attribute); })] > -WS
        > lit(']');
    // A name that is no state tests nothing: it is not kept (nor made a symbol).
    StateName = -lit('!')[([this] { m_stateNegated = true; })] > Identifier[([this](std::string const& name) {
        if (zv::symbol const* state = StateSelector::findState(name))
            m_simple.states.push_back({m_stateNegated, *state});
    })];
    StateSelector = (!lit("::") >> lit(':')[([this] { m_stateNegated = false; })]) > StateName;
    // Attribute tests are guarded: past the bound on names, the rest of a long list is not read.
    SimpleSelector = (TypeSelector >> -StyleSelector >> -ElementSelector >> *(Reading >> AttributeSelector)
                      >> *StateSelector)[([this] { finishSimpleSelector(); })];
    ChildRelation = &(-QuietWS >> lit("::")) >> -WS >> lit("::") >> -WS;
    DescendantRelation = !(QuietWS >> (lit(',') | lit('{'))) >> WS;
    SelectorRelations = ChildRelation[([this] { m_simple.directParent = true; })]
        | DescendantRelation[([this] { m_simple.directParent = false; })];
    Selector = (SimpleSelector % SelectorRelations) >> -WS;
    Selectors = (Reading >> Selector[([this] { finishSelector(); })]) % Comma;

    // ---- values ----
    URL = no_case[lit("url")] > -WS > LParen > QuotedString[([this](std::string const& text) { m_quoted = text; })]
        > RParen;
    ColorList = (qi::uint_[([this](std::uint32_t component) { m_colorComponents.push_back(component); })] >> -WS)
        % Comma;
    RGB = no_case[lit("rgb")][([this] { m_colorComponents.clear(); })] > -WS > LParen > ColorList > RParen;
    RGBA = no_case[lit("rgba")][([this] { m_colorComponents.clear(); })] > -WS > LParen > ColorList > RParen;
    HexColor = lit('#') > qi::hex[([this](std::uint32_t value) {
        setValue((value & 0x00FFFFFFu) | 0xFF000000u, Property::eColor);
    })];
    Color = RGBA[([this] { formColor(true); })] | RGB[([this] { formColor(false); })] | HexColor;
    Unit = -m_units[([this](Property::eUnit unit) { m_value.unit = unit; })];
    // An integer is one followed by an optional unit and the end of the declaration. int_ fails
    // on a number that does not fit in 32 bits, which is then read as the float: no value wraps.
    IntegerFollow = -QuietWS >> -m_units >> -QuietWS >> (lit(';') | lit('}'));
    Number = (qi::int_[([this](std::int32_t value) { setValue(value, Property::eNumber); })] >> &IntegerFollow)
        | qi::float_[([this](float value) { setValue(value, Property::eNumber); })];
    NumericProperty = Number >> -WS >> Unit;
    BoolProperty = lit("true")[([this] { setValue(true, Property::eBool); })]
        | lit("false")[([this] { setValue(false, Property::eBool); })];
    URLProperty = URL[([this] { setValue(m_quoted, Property::eUrl); })];
    ColorProperty = Color;
    ConstantProperty = ConstIdentifier[([this] { m_value = m_pParser->getConstValue(m_constantName, m_line); })];
    StringProperty = Identifier[([this](std::string const& word) { setValue(word, Property::eString); })];
    PropertyValue = NumericProperty | BoolProperty | URLProperty | ColorProperty | ConstantProperty | StringProperty;

    // ---- statements ----
    Declaration = Identifier[([this](std::string const& name) { m_declarationName = name; })] > -WS > lit(':') > -WS
        > (PropertyValue[([this] { m_declarationValue = std::move(m_value); })] >> -WS);
    Properties = (Reading >> Declaration[([this] { finishDeclaration(); })]) % Semicolon;
    Style = Selectors > -WS > lit('{') > -WS > -Properties > -lit(';') > -QuietWS > lit('}');
    ConstantBody = ConstIdentifier > WS > PropertyValue;
    Constant = lit("@define") > WS > ConstantBody[([this] {
        m_pParser->addConstant(m_line, StyleParser2::tConstant{m_constantName, m_value});
    })];
    Import = lit("@import") > WS > URL[([this] { m_pParser->processImport(m_line, m_quoted); })];
    ATDeclaration = Reading >> ((Import | Constant) > -WS > lit(';'));
    Statement = Style[([this] { finishStyle(); })] | ATDeclaration;
    Stylesheet = *(Statement | WS) > qi::eoi;

    // Rule names used in "Expecting ..." messages; rules left unnamed report "unnamed-rule".
    WS.name("WS");
    Semicolon.name(";");
    LParen.name("(");
    RParen.name(")");
    Identifier.name("Identifier");
    QuotedString.name("QuotedString");
    Attribute.name("Attribute");
    URL.name("URL");
    PropertyValue.name("Property");

    // Recovery: the innermost of these rules catches an error, reports it, and resumes after (or
    // at) the next resynchronisation character outside comments.
    auto const handler = [this](char resync, eResume resume) {
        return [this, resync, resume](auto& args, auto& /*context*/, auto& /*result*/) {
            recover(boost::fusion::at_c<0>(args), boost::fusion::at_c<1>(args), boost::fusion::at_c<2>(args),
                    boost::fusion::at_c<3>(args), resync, resume);
        };
    };
    qi::on_error<qi::accept>(AttributeSelector, handler(']', eResume::eAfter));
    // A simple selector left unfinished by the error is dropped, so that none of its parts
    // reaches the next simple selector read.
    qi::on_error<qi::accept>(Selector, [this, recoverSelector = handler('\n', eResume::eAfter)](
                                           auto& args, auto& context, auto& result) {
        recoverSelector(args, context, result);
        m_simple = StyleParser2::tSimpleSelector();
    });
    qi::on_error<qi::accept>(Declaration, handler('}', eResume::eAt));
    qi::on_error<qi::retry>(Style, handler('}', eResume::eAfter));
    qi::on_error<qi::retry>(Stylesheet, handler('\n', eResume::eAfter));
}

void StyleGrammar::tImpl::countLine()
{
    ++m_line;
    if (m_rule.selectors.empty() && m_chain.empty())
        m_ruleStartLine = static_cast<std::int32_t>(m_line);
}

void StyleGrammar::tImpl::recover(tIterator& first, tIterator last, tIterator errorAt,
                                  boost::spirit::info const& what, char resync, eResume resume)
{
    // Once reading has stopped (perhaps by this very message), every rule ends at the end.
    if (!m_pParser->isStopped())
        report("Expecting " + describe(what));
    if (m_pParser->isStopped()) {
        first = last;
        return;
    }
    tIterator const found = scanFor(errorAt, last, resync);
    if (found != last)
        first = resume == eResume::eAfter ? found + 1 : found;
    else if (resume == eResume::eAt && last != first)
        first = last - 1;
    else
        first = last;
}

// Looks for the character outside comments, counting every LF passed. A line comment ends at
// its LF (which may be the character looked for); a block comment ends at "*" followed by "/",
// and that "/" is then examined again.
tIterator StyleGrammar::tImpl::scanFor(tIterator from, tIterator last, char resync)
{
    bool inLineComment = false;
    bool inBlockComment = false;
    for (tIterator p = from; p != last; ++p) {
        char const c = *p;
        if (c == '\n')
            countLine();
        if (inLineComment) {
            if (c != '\n')
                continue;
            inLineComment = false;
        }
        if (inBlockComment) {
            if (c == '*' && p + 1 != last && p[1] == '/')
                inBlockComment = false;
            continue;
        }
        if (c == resync)
            return p;
        if (c == '/' && p + 1 != last && (p[1] == '/' || p[1] == '*')) {
            (p[1] == '/' ? inLineComment : inBlockComment) = true;
            ++p;
        }
    }
    return last;
}

void StyleGrammar::tImpl::formColor(bool withAlpha)
{
    std::size_t const expected = withAlpha ? 4 : 3;
    if (m_colorComponents.size() != expected) {
        report("invalid color declaration");
        setValue(std::uint32_t(0), Property::eColor);
        return;
    }
    std::uint32_t const alpha = withAlpha ? (m_colorComponents[3] & 0xFFu) : 0xFFu;
    setValue((alpha << 24) | ((m_colorComponents[0] & 0xFFu) << 16) | ((m_colorComponents[1] & 0xFFu) << 8)
                 | (m_colorComponents[2] & 0xFFu),
             Property::eColor);
}

void StyleGrammar::tImpl::finishSimpleSelector()
{
    StyleParser2::tSimpleSelector& s = m_simple;
    if (!s.type.empty() || !s.style.empty() || !s.id.empty() || !s.attributes.empty() || !s.states.empty()) {
        if (m_chain.size() < StyleParser2::sc_maxSelectorParts)
            m_chain.push_back(s);
        else
            m_chainTooLong = true;
    }
    s = StyleParser2::tSimpleSelector();
}

// The rightmost simple selector is the selector's own part (with its state tests); the others,
// right to left, become its parent parts, each with the relation of the part to its right.
void StyleGrammar::tImpl::finishSelector()
{
    if (m_chainTooLong) {
        report(fmt::format("selector of more than {} parts ignored", StyleParser2::sc_maxSelectorParts));
        m_chainTooLong = false;
        m_chain.clear();
        return;
    }
    if (m_chain.empty())
        return;
    auto classText = [](StyleParser2::tSimpleSelector const& s) -> std::string {
        if (s.type == "*")
            return std::string();
        if (s.subType.empty())
            return s.type;
        return s.type + "<" + s.subType + ">";
    };
    auto symbol = [this](std::string const& text) { return m_pParser->nameSymbol(text, m_line); };
    ZWL::Selector selector(m_ruleStartLine, m_source);
    StyleParser2::tSimpleSelector const& own = m_chain.back();
    selector.getClassSelector().set(symbol(classText(own)), symbol(own.style), symbol(own.id));
    for (auto const& attribute : own.attributes)
        selector.getAttributeSelector().setAttribute(attribute.name, attribute.rule, attribute.value);
    for (auto const& state : own.states)
        selector.getStateSelector().setState(state.name, !state.negated);
    for (std::size_t i = m_chain.size() - 1; i-- > 0;) {
        StyleParser2::tSimpleSelector const& part = m_chain[i];
        ZWL::Selector::tParentSelector parent;
        parent.className = symbol(classText(part));
        parent.style = symbol(part.style);
        parent.id = symbol(part.id);
        for (auto const& attribute : part.attributes)
            parent.attributes.setAttribute(attribute.name, attribute.rule, attribute.value);
        parent.directParent = m_chain[i + 1].directParent ? 1 : 0;
        selector.getParents().push_back(std::move(parent));
    }
    m_ruleSelectorBytes += StyleParser2::selectorBytes(selector);
    m_rule.selectors.push_back(std::move(selector));
    m_chain.clear();
    checkRuleBudget();
}

void StyleGrammar::tImpl::finishDeclaration()
{
    if (!m_declarationName.empty()) {
        m_ruleDeclarationBytes += StyleParser2::valueBytes(m_declarationValue.value);
        m_rule.declarations.emplace_back(std::move(m_declarationValue.value),
                                         m_pParser->nameSymbol(m_declarationName, m_line), m_declarationValue.unit);
        checkRuleBudget();
    }
    m_declarationName.clear();
    m_declarationValue = {std::int32_t(0), Property::eNumber};
}

void StyleGrammar::tImpl::finishStyle()
{
    if (!m_rule.selectors.empty() && !m_rule.declarations.empty()) {
        m_rule.line = m_ruleStartLine;
        m_pParser->addRule(std::move(m_rule));
    }
    m_rule = StyleParser2::tRule();
    m_ruleSelectorBytes = 0;
    m_ruleDeclarationBytes = 0;
    m_ruleStartLine = 0;
}

// The rule being read is weighed as it grows, so that one rule of a hostile sheet never holds
// more than the budget allows; past it the rule is dropped (and the parser stops reading).
void StyleGrammar::tImpl::checkRuleBudget()
{
    std::size_t const bytes = StyleParser2::ruleBytes(m_rule.selectors.size(), m_ruleSelectorBytes,
                                                      m_rule.declarations.size(), m_ruleDeclarationBytes);
    if (!m_pParser->fitsBudget(bytes, m_ruleStartLine)) {
        m_rule = StyleParser2::tRule();
        m_ruleSelectorBytes = 0;
        m_ruleDeclarationBytes = 0;
    }
}

StyleGrammar::StyleGrammar(StyleParser2* parser, std::string const& sourceName)
    : m_impl(std::make_unique<tImpl>(parser, sourceName))
{
}

StyleGrammar::~StyleGrammar() = default;

bool StyleGrammar::parse(char const* first, char const* last)
{
    bool const parsed = qi::parse(first, last, m_impl->Stylesheet);
    return parsed && first == last;
}

} // namespace ZV::ZWL
