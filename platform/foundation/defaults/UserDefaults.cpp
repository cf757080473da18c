/*
 * Keeps registered and application values in two in-memory maps and answers each lookup from the
 * application map first, falling back to the registered one. standard() hands out the one shared
 * instance, and reset() empties both maps for tests.
 */
#include "platform/foundation/defaults/UserDefaults.h"

namespace platform::foundation {

UserDefaults& UserDefaults::standard()
{
    static UserDefaults s_standard;
    return s_standard;
}

void UserDefaults::registerDefaults(std::map<std::string, DefaultsValue> const& values)
{
    for (auto const& [key, value] : values)
        m_registered[key] = value;
}

void UserDefaults::setObject(std::string const& key, DefaultsValue value) { m_application[key] = std::move(value); }

void UserDefaults::removeObject(std::string const& key) { m_application.erase(key); }

std::optional<DefaultsValue> UserDefaults::objectForKey(std::string const& key) const
{
    // A set value hides a registered one even when it is of another kind; removeObject uncovers
    // the registered value again.
    if (auto it = m_application.find(key); it != m_application.end())
        return it->second;
    if (auto it = m_registered.find(key); it != m_registered.end())
        return it->second;
    return std::nullopt;
}

bool UserDefaults::boolForKey(std::string const& key) const
{
    std::optional<DefaultsValue> value = objectForKey(key);
    if (!value)
        return false;
    if (bool const* b = std::get_if<bool>(&*value))
        return *b;
    // A number reads as a flag by being nonzero, so 0 is false and -1 or 2 is true; strings and
    // lists read false.
    if (long const* n = std::get_if<long>(&*value))
        return *n != 0;
    return false;
}

void UserDefaults::reset()
{
    m_registered.clear();
    m_application.clear();
}

} // namespace platform::foundation
