#pragma once
// A widget's named string attributes, matched by attribute selectors. Main thread only.
#include <map>
#include <string>

#include "commons/symbol/Symbol.h"

namespace ZV::ZWL {

class AttributesMap : public std::map<zv::symbol, std::string> {
public:
  // Stores the value; true when that changed anything (a new name or another value), so the
  // caller knows whether the widget's style must be read again.
  bool setAttribute(zv::symbol const& name, std::string const& value);
  // The stored value, or null.
  std::string const* getAttribute(zv::symbol const& name) const;
};

} // namespace ZV::ZWL
