/*
 * Decides whether a style rule's selector applies to a widget. A Selector holds the widget's own
 * class, style and id part with attribute tests, state tests and a chain of parent parts.
 * doesWidgetApply checks the own part first, then walks ancestors through doesClassChainApply and
 * searchChain. Attribute values come from the widget's own named attributes or from built-in
 * descriptor functions; state tests use a fixed table of widget predicates indexed by slot.
 * getSpecifity packs the counts of each kind of test into one number.
 */
#include "zwl/style/Selector.h"

#include "zwl/style/PropertyNames.h"
#include "zwl/widget/Widget.h"
#include "zwl/widgets/Bar.h"

#include <algorithm>
#include <string_view>

namespace ZV::ZWL {

namespace {

// The built-in attributes give the class, style and id symbols as text for string comparison.
AttibuteSelector::tValue attributeClass(Widget const& widget)
{
    return widget.getClass().string();
}

AttibuteSelector::tValue attributeStyle(Widget const& widget)
{
    return widget.getStyle().string();
}

AttibuteSelector::tValue attributeId(Widget const& widget)
{
    return widget.getId().string();
}

// Bars stacking from the left or right edge are horizontal; other widgets have no such attribute.
AttibuteSelector::tValue attributeIsHorizontal(Widget const& widget)
{
    // For a non-bar, tDoesntExist makes doesMatch fail every test on this name, whatever its rule.
    if (auto const* bar = dynamic_cast<Bar const*>(&widget))
        return isHorizontalAlignment(bar->getAlignment());
    return AttibuteSelector::tDoesntExist{};
}

bool stateEnabled(Widget const& widget)
{
    return widget.isEnabled();
}

bool stateSelected(Widget const& widget)
{
    return widget.isSelected();
}

bool stateDown(Widget const& widget)
{
    return widget.isDown();
}

bool stateOver(Widget const& widget)
{
    return widget.isOver();
}

bool stateFocus(Widget const& widget)
{
    return widget.isFocus();
}

bool stateInput(Widget const& widget)
{
    return widget.isInput();
}

bool stateDormant(Widget const& widget)
{
    return widget.isDormant();
}

// The selector class is any, the class itself, or exactly the text of the class before its
// first "<".
bool classApplies(zv::symbol selectorClass, zv::symbol classId)
{
    // The empty selector class matches any class. Otherwise, besides an exact match, selector
    // "List" matches class "List<Item>" because the "<" sits at index 4, the pattern's length, and
    // the first four bytes agree; "Lis" does not, and a class without "<" matches only exactly.
    if (selectorClass == emptyStdString || selectorClass == classId)
        return true;
    std::string const& pattern = selectorClass.string();
    std::string const& actual = classId.string();
    std::size_t const open = actual.find('<');
    return open != std::string::npos && open == pattern.size() && actual.compare(0, open, pattern) == 0;
}

// The part test: id, style and class, and the attribute tests when asked for.
bool doesPartApply(zv::symbol className, zv::symbol style, zv::symbol id, AttibuteSelector const* attributes,
                   Widget const& widget)
{
    // An empty id or style matches any widget; a null attributes pointer skips the attribute
    // tests.
    return (id == emptyStdString || id == widget.getId()) && (style == emptyStdString || style == widget.getStyle())
        && classApplies(className, widget.getClass()) && (!attributes || attributes->doesApply(widget));
}

} // namespace

// ---- ClassSelector ----

void ClassSelector::set(std::string const& className, std::string const& style, std::string const& id)
{
    set(zv::symbol(className), zv::symbol(style), zv::symbol(id));
}

void ClassSelector::set(zv::symbol className, zv::symbol style, zv::symbol id)
{
    m_class = className;
    m_style = style;
    m_id = id;
}

bool ClassSelector::doesClassIDapply(zv::symbol classId) const
{
    return classApplies(m_class, classId);
}

// ---- AttibuteSelector ----

AttibuteSelector::tDescriptor const AttibuteSelector::s_Descriptors[5] = {
    {zv::symbol(std::string("getClass")), &attributeClass},
    {zv::symbol(std::string("getStyle")), &attributeStyle},
    {zv::symbol(std::string("getId")), &attributeId},
    {zv::symbol(std::string("isHorizontal")), &attributeIsHorizontal},
    {zv::symbol(), nullptr},
};

void AttibuteSelector::setAttribute(zv::symbol name, eRule rule, std::string const& text)
{
    // One text per name and rule: setting the same pair again replaces the earlier text.
    m_attributes[name][rule] = text;
}

bool AttibuteSelector::doesApply(Widget const& widget) const
{
    // A widget's own attribute of a name is used before a built-in one; a name found in neither
    // fails the selector. With no tests the selector passes.
    for (auto const& entry : m_attributes) {
        if (std::string const* own = widget.getAttribute(entry.first)) {
            if (!doesMatch(*own, entry.second))
                return false;
        } else if (!doesBuiltInApply(widget, entry)) {
            return false;
        }
    }
    return true;
}

bool AttibuteSelector::doesBuiltInApply(Widget const& widget, tAttributes::value_type const& entry) const
{
    // The table ends at the entry with a null function, so unknown names give false.
    for (tDescriptor const* d = s_Descriptors; d->value; ++d)
        if (d->name == entry.first)
            return doesMatch(d->value(widget), entry.second);
    return false;
}

bool AttibuteSelector::doesMatch(tValue const& value, tTests const& tests)
{
    if (std::holds_alternative<tDoesntExist>(value))
        return false;
    // A bool passes when each test's text says the same truth, with only "true" or "yes" counting
    // as true; the rule is not consulted.
    if (bool const* flag = std::get_if<bool>(&value)) {
        for (auto const& [rule, text] : tests)
            if (*flag != (text == "true" || text == "yes"))
                return false;
        return true;
    }
    std::string_view const s = std::get<std::string>(value);
    for (auto const& [rule, text] : tests) {
        bool passes = true;
        switch (rule) {
        case eEquals:
            passes = s == text;
            break;
        case eBeginsWith:
            // substr clamps to the value, so a value shorter than the text compares unequal; an
            // empty text passes.
            passes = s.substr(0, text.size()) == text;
            break;
        case eEndsWith:
            // The size check comes first because s.size() - text.size() would wrap for a shorter
            // value and substr would throw.
            passes = s.size() >= text.size() && s.substr(s.size() - text.size()) == text;
            break;
        case eContains:
            passes = s.find(text) != std::string_view::npos;
            break;
        case eNotEquals:
            passes = s != text;
            break;
        }
        if (!passes)
            return false;
    }
    return true;
}

// ---- StateSelector ----

StateSelector::tDescriptor const StateSelector::s_StateDescriptors[sc_stateCount] = {
    {zv::symbol(std::string("enabled")), &stateEnabled}, {zv::symbol(std::string("selected")), &stateSelected},
    {zv::symbol(std::string("down")), &stateDown},       {zv::symbol(std::string("over")), &stateOver},
    {zv::symbol(std::string("focus")), &stateFocus},     {zv::symbol(std::string("input")), &stateInput},
    {zv::symbol(std::string("dormant")), &stateDormant},
};

// Compares by text and returns the name held in the static table.
zv::symbol const* StateSelector::findState(std::string_view name)
{
    for (tDescriptor const& state : s_StateDescriptors)
        if (state.name.string() == name)
            return &state.name;
    return nullptr;
}

void StateSelector::setState(zv::symbol name, bool on)
{
    for (std::size_t slot = 0; slot < sc_stateCount; ++slot)
        if (s_StateDescriptors[slot].name == name)
            m_states[slot] = on ? eOn : eOff;
}

bool StateSelector::doesApply(Widget const& widget) const
{
    // Slots left eAny are not tested; every other slot's predicate must equal its wanted state.
    for (std::size_t slot = 0; slot < sc_stateCount; ++slot)
        if (m_states[slot] != eAny && s_StateDescriptors[slot].test(widget) != (m_states[slot] == eOn))
            return false;
    return true;
}

std::uint32_t StateSelector::getTestCount() const
{
    return static_cast<std::uint32_t>(std::count_if(m_states.begin(), m_states.end(), [](std::uint32_t v) { return v != eAny; }));
}

// ---- Selector ----

Selector::Selector(int line, std::string const& source) : m_source(source), m_line(line) {}

// Fields from high to low: ids, styles, states, attributes, classes, over the own part and all
// parent parts (states only for the own part). One id and one class on the widget plus a parent
// class, with two states, gives 0x01000000 + 2 * 0x100 + 2 = 0x01000202.
std::uint32_t Selector::getSpecifity() const
{
    std::uint32_t ids = 0, styles = 0, attributes = 0, classes = 0;
    auto count = [&](zv::symbol className, zv::symbol style, zv::symbol id, AttibuteSelector const& attrs) {
        ids += id == emptyStdString ? 0 : 1;
        styles += style == emptyStdString ? 0 : 1;
        classes += className == emptyStdString ? 0 : 1;
        // Clamping each part's count first keeps the size_t count within uint32_t.
        attributes += static_cast<std::uint32_t>(std::min<std::size_t>(attrs.getNameCount(), 0xFF));
    };
    count(m_classSelector.getClass(), m_classSelector.getStyle(), m_classSelector.getId(), m_attributeSelector);
    for (tParentSelector const& parent : m_parents)
        count(parent.className, parent.style, parent.id, parent.attributes);
    // Each count stays inside its field, so that it can never carry into a stronger one.
    return std::min(ids, 0xFFu) * 0x1000000u + std::min(styles, 0xFFu) * 0x10000u
        + std::min(m_stateSelector.getTestCount(), 0xFFu) * 0x100u + std::min(attributes, 0xFu) * 0x10u
        + std::min(classes, 0xFu);
}

bool Selector::doesWidgetApply(Widget const& widget, bool withAttributes) const
{
    // With withAttributes false, every part, own and parent, skips its attribute tests.
    if (!doesPartApply(m_classSelector.getClass(), m_classSelector.getStyle(), m_classSelector.getId(),
                       withAttributes ? &m_attributeSelector : nullptr, widget))
        return false;
    // doesClassChainApply moves its pointer to the matched ancestor; a local takes it and the
    // result is dropped.
    Widget const* start = &widget;
    return doesClassChainApply(start, withAttributes);
}

// Only the first parent part is tried again at higher ancestors; later parts take the nearest
// ancestor that matches.
bool Selector::doesClassChainApply(Widget const*& widget, bool withAttributes) const
{
    // The start climbs one ancestor per retry, so the first parent part is sought ever higher;
    // with no parent parts, searchChain matches at once.
    for (Widget const* start = widget; start; start = start->getParent()) {
        Widget const* current = start;
        switch (searchChain(current, withAttributes)) {
        case eChainMatched:
            widget = current;
            return true;
        case eChainFailed:
            return false;
        case eChainRetry:
            break;
        }
        // Reached only after a retry, which needs at least one part, so front() is valid; a
        // direct-parent first part must sit right above the widget, which a higher start would
        // skip.
        if (m_parents.front().directParent)
            return false;
    }
    return false;
}

Selector::eChainResult Selector::searchChain(Widget const*& widget, bool withAttributes) const
{
    for (tParentSelector const& part : m_parents) {
        Widget const* candidate = widget->getParent();
        AttibuteSelector const* attributes = withAttributes ? &part.attributes : nullptr;
        while (candidate && !doesPartApply(part.className, part.style, part.id, attributes, *candidate)) {
            // A direct-parent part may take only the immediate parent; on a miss the whole chain
            // is retried from a higher start.
            if (part.directParent)
                return eChainRetry;
            candidate = candidate->getParent();
        }
        // No ancestor matches this part; higher starts only leave fewer ancestors to search, so
        // the chain fails.
        if (!candidate)
            return eChainFailed;
        widget = candidate;
    }
    return eChainMatched;
}

} // namespace ZV::ZWL
