#pragma once
// The compiled form of one selector of a style rule: whether the rule applies to a widget, by the
// widget's class, style, id, attributes and states and by the classes, styles, ids and attributes
// of its ancestors; and its specificity, which orders a sheet's rules. Names are symbols compared
// by identity; the empty symbol means any.

#include "commons/symbol/Symbol.h"

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace ZV::ZWL {

class Widget;

// Class, style and id of one selector part. The class is empty for "*", else the type, or the
// type followed by "<", the sub-type and ">".
class ClassSelector {
public:
    void set(std::string const& className, std::string const& style, std::string const& id);
    void set(zv::symbol className, zv::symbol style, zv::symbol id);

    // The class is any, or k itself, or the text of k before its first "<" (Window applies to
    // Window<StandaloneWindow>; Win does not).
    bool doesClassIDapply(zv::symbol classId) const;

    zv::symbol getClass() const { return m_class; }
    zv::symbol getStyle() const { return m_style; }
    zv::symbol getId() const { return m_id; }

private:
    zv::symbol m_class;
    zv::symbol m_style;
    zv::symbol m_id;
};

// Tests of named attributes: the widget's own attribute of that name, else a built-in one.
class AttibuteSelector {
public:
    enum eRule : std::uint32_t {
        eEquals = 2,     // "="
        eBeginsWith = 3, // "^="
        eEndsWith = 4,   // "$="
        eContains = 5,   // "*="
        eNotEquals = 6,  // "!="
    };

    struct tDoesntExist {};
    using tValue = std::variant<tDoesntExist, std::string, bool>;
    using tTests = std::map<eRule, std::string>;
    using tAttributes = std::map<zv::symbol, tTests>;

    // Built-in attributes, by name; the table ends with an entry with the empty name.
    struct tDescriptor {
        zv::symbol name;
        tValue (*value)(Widget const& widget);
    };
    static tDescriptor const s_Descriptors[5];

    // One test per name and operator: a later one replaces the text.
    void setAttribute(zv::symbol name, eRule rule, std::string const& text);

    // Every name passes all its tests.
    bool doesApply(Widget const& widget) const;
    // One name with its tests, against the built-in attribute of that name.
    bool doesBuiltInApply(Widget const& widget, tAttributes::value_type const& entry) const;
    // A value against the tests of one name. A missing value fails. Strings compare byte-wise;
    // "!=" asks that the value differ from the text. A bool equals the test when the text is
    // "true" or "yes", else it must be false; the operator does not matter for a bool.
    static bool doesMatch(tValue const& value, tTests const& tests);

    // Distinct attribute names tested.
    std::size_t getNameCount() const { return m_attributes.size(); }
    tAttributes const& getAttributes() const { return m_attributes; }

private:
    tAttributes m_attributes;
};

// Seven state tests, one per state, each off (0), on (1) or any (2).
class StateSelector {
public:
    enum eValue : std::uint32_t { eOff = 0, eOn = 1, eAny = 2 };
    static constexpr std::size_t sc_stateCount = 7;

    // "enabled", "selected", "down", "over", "focus", "input", "dormant", in slot order.
    struct tDescriptor {
        zv::symbol name;
        bool (*test)(Widget const& widget);
    };
    static tDescriptor const s_StateDescriptors[sc_stateCount];

    StateSelector() { m_states.fill(eAny); }

    // The symbol of the state of that name, or null when the name is no state.
    static zv::symbol const* findState(std::string_view name);
    // A name that is not a state changes nothing.
    void setState(zv::symbol name, bool on);
    // Every slot that is not any agrees with the widget now.
    bool doesApply(Widget const& widget) const;
    // Slots that are not any.
    std::uint32_t getTestCount() const;
    std::uint32_t getState(std::size_t slot) const { return m_states[slot]; }

private:
    std::array<std::uint32_t, sc_stateCount> m_states;
};

class Selector {
public:
    // One ancestor part, nearest first.
    struct tParentSelector {
        zv::symbol className;
        zv::symbol style;
        zv::symbol id;
        AttibuteSelector attributes;
        std::uint32_t directParent = 0; // non-zero: must be the immediate parent of the part to its right
    };

    // An empty selector (everything any) made at `line` of `source`.
    Selector(int line, std::string const& source);

    ClassSelector& getClassSelector() { return m_classSelector; }
    ClassSelector const& getClassSelector() const { return m_classSelector; }
    AttibuteSelector& getAttributeSelector() { return m_attributeSelector; }
    AttibuteSelector const& getAttributeSelector() const { return m_attributeSelector; }
    StateSelector& getStateSelector() { return m_stateSelector; }
    StateSelector const& getStateSelector() const { return m_stateSelector; }
    std::vector<tParentSelector>& getParents() { return m_parents; }
    std::vector<tParentSelector> const& getParents() const { return m_parents; }
    zv::symbol getSource() const { return m_source; }
    std::int32_t getLine() const { return m_line; }

    // 0x1000000 per id, 0x10000 per style, 256 per state test, 16 per distinct attribute name,
    // 1 per class, over the selector and its parent parts. Each count saturates within its
    // field (ids, styles and states at 255, attribute names and classes at 15), so no number of
    // weaker parts outranks one stronger part.
    std::uint32_t getSpecifity() const;

    // Everything but the states: the selector's own part, then its parent parts up the tree.
    bool doesWidgetApply(Widget const& widget, bool withAttributes) const;
    // The parent parts alone, from `widget` upwards; `widget` ends at the widget where the
    // first part matched.
    bool doesClassChainApply(Widget const*& widget, bool withAttributes) const;
    // doesWidgetApply without attributes: what never changes while a widget stays in its tree.
    bool doClassIdsApply(Widget const& widget) const { return doesWidgetApply(widget, false); }

    // The full test a style sheet uses: doesWidgetApply with attributes and the states now.
    bool doesApplyNow(Widget const& widget) const
    {
        return doesWidgetApply(widget, true) && m_stateSelector.doesApply(widget);
    }

private:
    enum eChainResult { eChainMatched, eChainRetry, eChainFailed };
    eChainResult searchChain(Widget const*& widget, bool withAttributes) const;

    ClassSelector m_classSelector;
    AttibuteSelector m_attributeSelector;
    std::vector<tParentSelector> m_parents;
    StateSelector m_stateSelector;
    zv::symbol m_source;
    std::int32_t m_line;
};

} // namespace ZV::ZWL
