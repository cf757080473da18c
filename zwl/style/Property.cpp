/*
 * Reads a style value as a truth value or tests it for the word "no". Apart from a held bool, each
 * reading checks the unit along with the alternative, so an int of unit ePixels or the text "true"
 * of unit eUrl gives nothing. getBoolValue points into a static pair, so its result outlives the
 * property.
 */
#include "zwl/style/Property.h"

namespace ZV::ZWL {

namespace {
// getBoolValue points into this pair.
constexpr bool s_bools[2] = {false, true};
} // namespace

bool Property::isNo() const
{
    std::string const* text = get<std::string>();
    return m_unit == eString && text && *text == "no";
}

bool const* Property::getBoolValue() const
{
    if (bool const* value = get<bool>())
        return &s_bools[*value ? 1 : 0];
    if (m_unit == eNumber) {
        if (std::int32_t const* value = get<std::int32_t>())
            return &s_bools[*value != 0 ? 1 : 0];
        if (std::uint32_t const* value = get<std::uint32_t>())
            return &s_bools[*value != 0 ? 1 : 0];
    }
    if (m_unit == eString) {
        if (std::string const* text = get<std::string>()) {
            if (*text == "yes" || *text == "true")
                return &s_bools[1];
            if (*text == "no" || *text == "false")
                return &s_bools[0];
        }
    }
    return nullptr;
}

} // namespace ZV::ZWL
