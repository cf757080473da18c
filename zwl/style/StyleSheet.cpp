/*
 * Takes the rules a StyleParser2 read and files them by property name, then answers which property
 * applies to a widget. load and createDirect run a parser with this sheet as owner;
 * transferParsedRules moves every declaration, once per selector of its rule, into m_temporary,
 * ordered by selector specificity, adds the picture, displacement and font properties a RuleExtras
 * makes from the rule, and finally flattens that into m_rules. Lookups go through m_propertyCache,
 * keyed by widget address and property name, which keeps the rules whose class and ids fit the
 * widget; it holds pointers into m_rules, so every change of the rules clears it.
 */
#include "zwl/style/StyleSheet.h"

#include "gp/stream/Stream.h"
#include "ui/picture/PictureProperties.h"
#include "zwl/resource/ManagerContainer.h"
#include "zwl/style/PropertyNames.h"
#include "zwl/style/StyleParser2.h"

#include <fmt/format.h>

#include <optional>
#include <set>

namespace ZV::ZWL {

namespace {

// What one rule's declarations say about its font, pictures and displacements.
class RuleExtras {
public:
    // The font style starts from the default font's style, and makeProperties compares it with
    // that same value to tell whether the rule changed the font.
    RuleExtras() : m_fontStyle(ManagerContainer::getDefaultFontData().style) {}

    // Takes in a declaration that fits a row of the table; any other one changes nothing.
    void take(Property const& declaration);
    // The properties these declarations make, in the order the sheet adds them. Font files
    // found missing are added to `missingFonts` and not looked up again.
    std::vector<Property> makeProperties(ManagerContainer& container, std::set<std::string>& missingFonts) const;

private:
    // A rule without a font name that keeps these values and the default style makes no font
    // property.
    static constexpr std::int32_t sc_defaultResourceId = 1;
    static constexpr std::int32_t sc_defaultSize = 12;

    std::string m_fontName;
    std::int32_t m_fontResourceId = sc_defaultResourceId;
    std::int32_t m_fontSize = sc_defaultSize;
    std::uint32_t m_fontStyle;
    bool m_fontFamily = false;
    std::optional<std::string> m_pictureUrl;
    std::optional<std::string> m_dyeMaskUrl;
    UIA::PictureProperties m_picture;
    UIA::PictureProperties m_dyeMask;
    std::optional<GP::Point> m_pictureDisplacement;
    std::optional<GP::Point> m_textDisplacement;
};

// A url, or the word "no" for none.
std::optional<std::string> urlOrNo(Property const& p)
{
    // A url gives its text, and the word "no" gives the empty text, meaning no picture; anything
    // else gives nullopt, so take keeps the url set earlier in the rule.
    if (p.getUnit() == Property::eUrl)
        if (auto const* url = p.get<std::string>())
            return *url;
    if (p.isNo())
        return std::string();
    return std::nullopt;
}

// Pictures and fonts named by a sheet are looked up inside the skin's folders only: a name
// that would leave them, by its text or through a link, is refused here, with a sheet error, and
// never looked up. An empty url names nothing to look up: it is the empty picture (or no font
// name).
std::optional<std::string> refusedResourceName(Property const& p, ManagerContainer& container)
{
    std::string const& name = p.getName().string();
    auto const* url = p.get<std::string>();
    // Only non-empty urls of image, dye-mask and font-name are checked; every other declaration
    // passes.
    if (p.getUnit() != Property::eUrl || !url || url->empty())
        return std::nullopt;
    ManagerContainer::eResourceType type;
    if (name == "image" || name == "dye-mask")
        type = ManagerContainer::ePicture;
    else if (name == "font-name")
        type = ManagerContainer::eFont;
    else
        return std::nullopt;
    // The container gives the reason, and the message names the property, such as "refused image:
    // ...".
    if (auto const why = container.whyResourceIsRefused(*url, type))
        return "refused " + name + ": " + *why;
    return std::nullopt;
}

// A font size past the bound of the font code is refused with a sheet error: the rule's font
// keeps the default size.
std::optional<std::string> refusedFontSize(Property const& p)
{
    std::int32_t const* size = p.get<std::int32_t>();
    // Only a font-size integer larger than the bound is refused; an equal, zero or negative size
    // passes this check.
    if (p.getName().string() != "font-size" || !size || *size <= UIA::Font::kMaxSize)
        return std::nullopt;
    return fmt::format("refused font-size {}: larger than the limit of {} pixels", *size, UIA::Font::kMaxSize);
}

// Later declarations of a rule overwrite earlier ones, except font-style, which only sets bits:
// "bold" and then "italic" give both.
void RuleExtras::take(Property const& p)
{
    std::string const& name = p.getName().string();
    Property::eUnit const unit = p.getUnit();
    std::int32_t const* integer = p.get<std::int32_t>();
    bool const plain = unit == Property::eNumber;
    bool const plainOrPixels = plain || unit == Property::ePixels;
    auto const* text = p.get<std::string>();

    // font-size accepts a plain number or pixels; other units, and non-integer values, leave the
    // size as it was.
    if (name == "font-size" && plainOrPixels && integer) {
        m_fontSize = *integer;
    } else if (name == "font-hinting" && unit == Property::eBool && p.get<bool>()) {
        if (*p.get<bool>())
            m_fontStyle |= UIA::Font::eHinting;
        else
            m_fontStyle &= ~std::uint32_t(UIA::Font::eHinting);
    } else if (name == "font-style" && unit == Property::eString && text) {
        if (*text == "bold")
            m_fontStyle |= UIA::Font::eBold;
        else if (*text == "italic")
            m_fontStyle |= UIA::Font::eItalic;
        else if (*text == "underline")
            m_fontStyle |= UIA::Font::eUnderline;
    } else if (name == "font-resid" && plain && integer) {
        m_fontResourceId = *integer;
    } else if (name == "font-name" && unit == Property::eUrl && text) {
        m_fontName = *text;
    } else if (name == "font-family" && unit == Property::eString && text) {
        m_fontName = *text;
        m_fontFamily = true;
    } else if (name == "image") {
        if (auto url = urlOrNo(p))
            m_pictureUrl = std::move(url);
    } else if (name == "dye-mask") {
        if (auto url = urlOrNo(p))
            m_dyeMaskUrl = std::move(url);
    } else if (name == "animations" && plain && integer && *integer >= 0) {
        // A negative frame count describes no picture strip; it is not taken.
        m_picture.setNumAnimations(static_cast<std::uint32_t>(*integer));
    } else if (name == "dye-mask-animations" && plain && integer && *integer >= 0) {
        m_dyeMask.setNumAnimations(static_cast<std::uint32_t>(*integer));
    } else if (name == "fixed" && plainOrPixels && integer) {
        // "fixed" sets all four edges and both resize flags on the picture and the dye mask alike.
        for (UIA::PictureProperties* set : {&m_picture, &m_dyeMask}) {
            set->setFixedTop(*integer);
            set->setFixedBottom(*integer);
            set->setFixedLeft(*integer);
            set->setFixedRight(*integer);
            set->setVertResizable(true);
            set->setHorzResizable(true);
        }
    } else if ((name == "fixed-top" || name == "fixed-bottom") && plainOrPixels && integer) {
        for (UIA::PictureProperties* set : {&m_picture, &m_dyeMask}) {
            if (name == "fixed-top")
                set->setFixedTop(*integer);
            else
                set->setFixedBottom(*integer);
            set->setVertResizable(true);
        }
    } else if ((name == "fixed-left" || name == "fixed-right") && plainOrPixels && integer) {
        for (UIA::PictureProperties* set : {&m_picture, &m_dyeMask}) {
            if (name == "fixed-left")
                set->setFixedLeft(*integer);
            else
                set->setFixedRight(*integer);
            set->setHorzResizable(true);
        }
    } else if ((name == "relative-left" || name == "relative-top") && plainOrPixels && integer) {
        // value_or is read before emplace rebuilds the point, so the other coordinate is kept:
        // relative-left 3 and then relative-top 5 give (3, 5).
        GP::Point& point = m_pictureDisplacement.emplace(m_pictureDisplacement.value_or(GP::Point()));
        (name == "relative-left" ? point.x : point.y) = *integer;
    } else if ((name == "foreground-relative-left" || name == "foreground-relative-top") && plainOrPixels && integer) {
        GP::Point& point = m_textDisplacement.emplace(m_textDisplacement.value_or(GP::Point()));
        (name == "foreground-relative-left" ? point.x : point.y) = *integer;
    }
}

// Properties come out in the order picture, dye mask, picture displacement, text displacement,
// font; an empty url makes an empty LazyPicture without a lookup.
std::vector<Property> RuleExtras::makeProperties(ManagerContainer& container,
                                                 std::set<std::string>& missingFonts) const
{
    std::vector<Property> made;
    auto picture = [&container](std::string const& url, UIA::PictureProperties const& properties) {
        return url.empty() ? LazyPicture() : container.getImage(url, properties);
    };
    if (m_pictureUrl)
        made.emplace_back(picture(*m_pictureUrl, m_picture), properties::picture, Property::ePicture);
    if (m_dyeMaskUrl)
        made.emplace_back(picture(*m_dyeMaskUrl, m_dyeMask), properties::dyeMaskPicture, Property::ePicture);
    if (m_pictureDisplacement)
        made.emplace_back(*m_pictureDisplacement, properties::pictureDisplacement, Property::ePoint);
    if (m_textDisplacement)
        made.emplace_back(*m_textDisplacement, properties::textDisplacement, Property::ePoint);

    auto* const engine = ManagerContainer::getDefaultFontData().engine;
    if (!m_fontName.empty()) {
        // A font-family name adds eByResourceId to the style, which a plain font-name never does.
        std::uint32_t const style = m_fontStyle | (m_fontFamily ? UIA::Font::eByResourceId : 0u);
        UIA::Font const* font = nullptr;
        // Only a font file can be missing (a family font is made even without its face).
        if (m_fontFamily || !missingFonts.count(m_fontName)) {
            font = container.getFont(UIA::Font::CreateData{m_fontName, 0, m_fontSize, style, engine});
            if (!font)
                missingFonts.insert(m_fontName);
        }
        made.emplace_back(font, properties::font, Property::eFont);
    } else if (m_fontResourceId != sc_defaultResourceId || m_fontSize != sc_defaultSize
               || m_fontStyle != ManagerContainer::getDefaultFontData().style) {
        made.emplace_back(
            container.getFont(UIA::Font::CreateData{std::string(), m_fontResourceId, m_fontSize, m_fontStyle, engine}),
            properties::font, Property::eFont);
    }
    return made;
}

} // namespace

StyleSheet::StyleSheet(ManagerContainer& container) : m_pContainer(&container)
{
    // 2048 buckets at a load factor of 1 hold entries for about 2048 widgets before the cache has
    // to rehash.
    m_propertyCache.reserve(2048);
    m_propertyCache.max_load_factor(1.0f);
}

// Only the container and the rules are copied: the cache holds widget addresses and pointers into
// the other sheet's rules, so it starts empty.
StyleSheet::StyleSheet(StyleSheet const& other) : StyleSheet(*other.m_pContainer)
{
    m_rules = other.m_rules;
}

// The cache and m_temporary point into the rules being replaced, so they are cleared along with
// the errors.
StyleSheet& StyleSheet::operator=(StyleSheet const& other)
{
    if (this != &other) {
        m_pContainer = other.m_pContainer;
        m_rules = other.m_rules;
        m_temporary.clear();
        m_errors.clear();
        m_propertyCache.clear();
    }
    return *this;
}

bool StyleSheet::load(GP::CharSequence<char> const& name)
{
    bool taken = false;
    // The sheet is taken only when the stream opens, its text is read to the end and at least one
    // rule is read; otherwise the earlier rules and errors stay.
    if (std::shared_ptr<GP::Stream> stream = m_pContainer->getResourceStream(name, ManagerContainer::eStyleSheet, true)) {
        StyleParser2 parser(this);
        if (parser.processStream(*stream, name.str())) {
            if (parser.getRules().empty()) {
                // An empty sheet, or one of errors only, would leave every widget unstyled.
                parser.addErrorMessage(name.str(), 0, "no rule read from the stylesheet: it is not used");
            } else {
                transferParsedRules(parser);
                // Copied after the transfer, so the errors include the resource and font-size
                // refusals filed while taking the rules over.
                m_errors = parser.getErrors();
                taken = true;
            }
        }
    }
    // Cleared on every path, taken or not.
    clearCache();
    return taken;
}

void StyleSheet::createDirect(GP::CharSequence<char> const& text)
{
    StyleParser2 parser(this);
    // A text not read to its end leaves the earlier rules in place.
    if (parser.processString(text))
        transferParsedRules(parser);
    clearCache();
}

void StyleSheet::transferParsedRules(StyleParser2& parser)
{
    // A transfer replaces all of the sheet's rules; the parser's declarations are moved out and
    // left moved-from.
    m_rules.clear();
    m_temporary.clear();
    clearCache();
    // A font file missing from the skin is looked up, and reported, once per load.
    std::set<std::string> missingFonts;
    for (StyleParser2::tRule& rule : parser.getRules()) {
        RuleExtras extras;
        for (Property& declaration : rule.declarations) {
            // A refused declaration is still stored below as written; only the picture or font it
            // would make is skipped.
            std::optional<std::string> refusal = refusedResourceName(declaration, *m_pContainer);
            if (!refusal)
                refusal = refusedFontSize(declaration);
            if (refusal)
                parser.addErrorMessage(rule.selectors.front().getSource().string(), static_cast<std::uint32_t>(rule.line),
                                       fmt::format("PARSER ERROR at line {}: {}", rule.line, *refusal));
            else
                extras.take(declaration);
            // Moved after take has read it; the extras keep copies of what they need.
            insertRulesIntoTemporary(rule.selectors, std::move(declaration));
        }
        for (Property const& made : extras.makeProperties(*m_pContainer, missingFonts))
            insertRulesIntoTemporary(rule.selectors, made);
    }
    // Each property name's pairs are appended to its list in the temporary's key order, so the
    // specificity order becomes the list order that lookups walk.
    for (auto& [name, pairs] : m_temporary) {
        tRuleList& list = m_rules[name];
        list.reserve(list.size() + pairs.size());
        for (auto& entry : pairs)
            list.push_back(std::move(entry.second));
    }
    m_temporary.clear();
}

void StyleSheet::insertRulesIntoTemporary(std::vector<Selector> const& selectors, Property property)
{
    auto& pairs = m_temporary[property.getName()];
    // One pair per selector: every selector but the last gets a copy of the property, and the last
    // takes it by move.
    for (std::size_t i = 0; i < selectors.size(); ++i) {
        Selector const& selector = selectors[i];
        // After equal specificities; the last pair takes the property itself.
        if (i + 1 < selectors.size())
            pairs.emplace(selector.getSpecifity(), tRule(selector, property));
        else
            pairs.emplace(selector.getSpecifity(), tRule(selector, std::move(property)));
    }
}

Property const* StyleSheet::findProperty(Widget const& widget, zv::symbol name) const
{
    // The cached list is in priority order, so the first rule whose selector applies now wins; no
    // match gives nullptr.
    for (tRule const* rule : getPropertyCache(widget, name))
        if (rule->first.doesApplyNow(widget))
            return &rule->second;
    return nullptr;
}

StyleSheet::tRuleRefs const& StyleSheet::getPropertyCache(Widget const& widget, zv::symbol name) const
{
    auto& perName = m_propertyCache[&widget];
    // try_emplace makes the entry only on the first lookup of this widget and name; an empty list
    // is cached too, so a name without rules is not searched again.
    auto const [it, made] = perName.try_emplace(name);
    if (made) {
        auto const rules = m_rules.find(name);
        if (rules != m_rules.end())
            for (tRule const& rule : rules->second)
                if (rule.first.doClassIdsApply(widget))
                    it->second.push_back(&rule);
    }
    return it->second;
}

StyleSheet::tRuleRefs StyleSheet::collectPropertyRules(Widget const& widget, zv::symbol name) const
{
    tRuleRefs applying;
    // Unlike findProperty, every rule of the list that applies is returned, in list order.
    for (tRule const* rule : getPropertyCache(widget, name))
        if (rule->first.doesWidgetApply(widget, true))
            applying.push_back(rule);
    return applying;
}

void StyleSheet::removeFromCache(Widget const* widget) const
{
    // Keys are widget addresses, so a widget made later at the same address would otherwise find a
    // list made for the old one.
    m_propertyCache.erase(widget);
}

void StyleSheet::clearCache() const
{
    m_propertyCache.clear();
}

} // namespace ZV::ZWL
