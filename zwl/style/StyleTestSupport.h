#pragma once
// Helpers shared by the style-sheet tests: reading a text into a parser, and the messages it
// filed, in order.

#include "zwl/style/StyleParser2.h"
#include "zwl/widget/Widget.h"

#include <map>
#include <memory>
#include <type_traits>
#include <variant>
#include <string>
#include <utility>
#include <vector>

namespace ZV::ZWL::test {

struct Parsed {
    std::unique_ptr<StyleParser2> parser = std::make_unique<StyleParser2>();
    bool result = false;

    std::vector<StyleParser2::tRule> const& rules() const { return parser->getRules(); }

    // Every message of every file, by file name and then line.
    std::vector<std::string> messages() const
    {
        std::vector<std::string> all;
        for (auto const& [file, lines] : parser->getErrors())
            for (auto const& [line, text] : lines)
                all.push_back(text);
        return all;
    }
};

// A selector written back in one canonical form: parts left to right separated by " " (any
// ancestor) or "::" (direct parent); each part "class.style#id[name<op>text]", "*" for any
// class, then the state tests of the selector itself (":name" on, ":!name" off). Attribute
// tests go by name as text: the sheet orders them by symbol address, which varies from run to run.
inline std::string describeSelector(Selector const& selector)
{
    static char const* const ops[] = {"", "", "=", "^=", "$=", "*=", "!="};
    auto part = [](zv::symbol cls, zv::symbol style, zv::symbol id, AttibuteSelector const& attributes) {
        std::string text = cls.string().empty() ? "*" : cls.string();
        if (!style.string().empty())
            text += "." + style.string();
        if (!id.string().empty())
            text += "#" + id.string();
        std::map<std::string, AttibuteSelector::tTests const*> byName;
        for (auto const& [name, tests] : attributes.getAttributes())
            byName.emplace(name.string(), &tests);
        for (auto const& [name, tests] : byName)
            for (auto const& [rule, value] : *tests)
                text += "[" + name + ops[rule] + value + "]";
        return text;
    };
    std::string text;
    auto const& parents = selector.getParents();
    for (std::size_t i = parents.size(); i-- > 0;) {
        auto const& p = parents[i];
        text += part(p.className, p.style, p.id, p.attributes);
        text += p.directParent ? "::" : " ";
    }
    auto const& own = selector.getClassSelector();
    text += part(own.getClass(), own.getStyle(), own.getId(), selector.getAttributeSelector());
    for (std::size_t slot = 0; slot < StateSelector::sc_stateCount; ++slot) {
        std::uint32_t const state = selector.getStateSelector().getState(slot);
        if (state != StateSelector::eAny)
            text += std::string(state == StateSelector::eOn ? ":" : ":!")
                + StateSelector::s_StateDescriptors[slot].name.string();
    }
    return text;
}

// Values compare by alternative and content; pictures never compare equal.
inline bool sameValue(Property::tValue const& a, Property::tValue const& b)
{
    if (a.index() != b.index())
        return false;
    return std::visit(
        [&b](auto const& x) {
            using T = std::decay_t<decltype(x)>;
            if constexpr (std::is_same_v<T, LazyPicture>)
                return false;
            else if constexpr (std::is_same_v<T, float>)
                return x == std::get<float>(b) || (x != x && std::get<float>(b) != std::get<float>(b));
            else
                return x == std::get<T>(b);
        },
        a);
}

inline Parsed parseText(std::string const& text)
{
    Parsed parsed;
    parsed.result = parsed.parser->processString(text);
    return parsed;
}

// A message of the parser as it files it, for the given line.
inline std::string parserErrorAt(int line, std::string const& text)
{
    return "PARSER ERROR at line " + std::to_string(line) + ": " + text;
}

// The first selector of the first rule of "<text> { x: 1; }".
inline Selector selectorOf(std::string const& text)
{
    auto const parsed = parseText(text + " { x: 1; }");
    return parsed.rules().at(0).selectors.at(0);
}

// A widget of any class name, with the state bits that have no setter of their own at hand.
class ClassWidget : public Widget {
public:
    explicit ClassWidget(std::string const& className) : m_class(className) {}
    zv::symbol getClass() const override { return m_class; }
    using Widget::setStateFlags;

private:
    zv::symbol m_class;
};

// A chain of widgets, each the parent of the next, named by class; returns them root first.
inline std::vector<std::shared_ptr<ClassWidget>> makeChain(std::vector<std::string> const& classes)
{
    std::vector<std::shared_ptr<ClassWidget>> chain;
    for (std::string const& name : classes) {
        auto widget = std::make_shared<ClassWidget>(name);
        if (!chain.empty())
            chain.back()->insertChildWidget(widget, name);
        chain.push_back(widget);
    }
    return chain;
}

} // namespace ZV::ZWL::test
