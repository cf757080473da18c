#pragma once
// NSUserDefaults as far as the system uses it: the registration domain (values that hold when
// nothing else is set) and the application domain in memory, looked up in that order reversed.
// Main thread only. Every call returns at once (nothing is read from or written to disk);
// values are copied in and out, so the caller keeps no reference into the domains; nothing
// fails: a missing key, or a value of another kind, reads as none or false.

#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace platform::foundation {

using DefaultsValue = std::variant<bool, long, std::string, std::vector<std::string>>;

class UserDefaults {
public:
    static UserDefaults& standard();

    // Adds the values to the registration domain (replacing registered values of the same keys).
    void registerDefaults(std::map<std::string, DefaultsValue> const& values);
    void setObject(std::string const& key, DefaultsValue value);
    void removeObject(std::string const& key);
    // The application domain's value, else the registered one, else none.
    std::optional<DefaultsValue> objectForKey(std::string const& key) const;
    // false when missing or not a bool or a number.
    bool boolForKey(std::string const& key) const;

    // Test support: empties both domains.
    void reset();

private:
    std::map<std::string, DefaultsValue> m_registered;
    std::map<std::string, DefaultsValue> m_application;
};

} // namespace platform::foundation
