#pragma once
// The keyboard layout the X server announces.

#include <optional>
#include <string>

namespace platform::carbon::x11 {

struct RuleNames {
    std::string rules, model, layout, variant, options;
};

// The rule names of the _XKB_RULES_NAMES property of the default display's root window (set by
// the server and by setxkbmap); nothing without a display or property. Opens and closes its
// own connection: one round trip.
std::optional<RuleNames> serverRuleNames();

} // namespace platform::carbon::x11
