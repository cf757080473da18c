#pragma once
// The named string attributes of a widget, matched by attribute selectors.

#include "commons/symbol/Symbol.h"

#include <map>
#include <string>

namespace ZV::ZWL {

class AttributesMap {
public:
    // True when the map changed: the name was new or its value differed.
    bool setAttribute(zv::symbol name, std::string const& value)
    {
        auto [it, inserted] = m_values.try_emplace(name, value);
        if (inserted)
            return true;
        if (it->second == value)
            return false;
        it->second = value;
        return true;
    }
    // The stored value, or null when the name has none.
    std::string const* getAttribute(zv::symbol name) const
    {
        auto const it = m_values.find(name);
        return it == m_values.end() ? nullptr : &it->second;
    }

private:
    std::map<zv::symbol, std::string> m_values;
};

} // namespace ZV::ZWL
