#pragma once
// The rules of one parsed style sheet, arranged per property name in order of precedence, and the
// answer to which value of a property applies to a widget now.
//
// Precedence: descending specificity; among equal specificities the pairs keep their text order
// (earlier rules, imports where they stand, earlier declarations, selectors in their order), and
// the first pair that applies wins.
//
// The property cache keeps, per widget and name, the pairs whose class, style, id and ancestor
// tests pass; it assumes those stay as they were, so the widget code drops a widget's entries
// when they change. Attributes and states are tested on every lookup. Main thread only.

#include "commons/symbol/Symbol.h"
#include "gp/string/CharSequence.h"
#include "zwl/style/Property.h"
#include "zwl/style/Selector.h"

#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace ZV::ZWL {

class ManagerContainer;
class StyleParser2;
class Widget;

class StyleSheet {
public:
    using tRule = std::pair<Selector, Property>;
    using tRuleList = std::vector<tRule>;
    using tRulesMap = std::unordered_map<zv::symbol, tRuleList>;
    // References into the rules map; valid until the rules are replaced (which clears the cache).
    using tRuleRefs = std::vector<tRule const*>;
    // Per file name, the messages by line (equal lines in the order they were filed).
    using tErrors = std::map<std::string, std::multimap<std::uint32_t, std::string>>;

    explicit StyleSheet(ManagerContainer& container);
    // The copy has the rules and an empty cache: references into the source's rules are never
    // shared. Its errors start empty.
    StyleSheet(StyleSheet const& other);
    StyleSheet& operator=(StyleSheet const& other);

    // Reads the sheet resource of that name (through the container). A missing resource, one
    // refused as too large or in UTF-16/32, or one from which no rule is read (with a message
    // saying so) leaves the rules as they are and gives false. The cache is cleared in every
    // case.
    bool load(GP::CharSequence<char> const& name);
    // Reads the text itself; its errors are not kept. The cache is cleared.
    void createDirect(GP::CharSequence<char> const& text);
    // Replaces the rules with the parser's (which it bounded by its byte budget), adding
    // the fonts, pictures and displacements each rule's declarations describe. The values of the
    // parser's declarations are moved out, not copied.
    void transferParsedRules(StyleParser2& parser);
    // One (selector, property) pair per selector, after the pairs of equal specificity.
    void insertRulesIntoTemporary(std::vector<Selector> const& selectors, Property property);

    // The property that applies to the widget now, or null.
    Property const* findProperty(Widget const& widget, zv::symbol name) const;
    // The cached candidates for the widget and name (made on first use).
    tRuleRefs const& getPropertyCache(Widget const& widget, zv::symbol name) const;
    // The candidates whose selectors apply to the widget, states not tested, strongest first.
    tRuleRefs collectPropertyRules(Widget const& widget, zv::symbol name) const;

    // Drops the cached candidates of this widget (not of its descendants).
    void removeFromCache(Widget const* widget) const;
    void clearCache() const;

    tRulesMap const& getRules() const { return m_rules; }
    tErrors const& getErrors() const { return m_errors; }
    ManagerContainer& getManagerContainer() const { return *m_pContainer; }

private:
    struct tHigherSpecificity {
        bool operator()(std::uint32_t a, std::uint32_t b) const { return a > b; }
    };
    // Per name, the pairs by descending specificity; equal keys keep their insertion order.
    using tTemporary = std::unordered_map<zv::symbol, std::multimap<std::uint32_t, tRule, tHigherSpecificity>>;
    using tPropertyCache = std::unordered_map<Widget const*, std::unordered_map<zv::symbol, tRuleRefs>>;

    ManagerContainer* m_pContainer;
    tRulesMap m_rules;
    tTemporary m_temporary;
    tErrors m_errors;
    mutable tPropertyCache m_propertyCache;
};

} // namespace ZV::ZWL
