#pragma once
// One value of a style sheet: what a declaration, a constant or a value made while a sheet is
// taken over gives to a property name. The unit tells the kind; units 0 to 6 come from sheet
// text, 7 to 9 only from taking a sheet over (fonts, pictures and displacements made per rule).

#include "commons/symbol/Symbol.h"
#include "gp/geometry/Point.h"
#include "zwl/resource/LazyPicture.h"

#include <cstdint>
#include <string>
#include <type_traits>
#include <variant>

namespace ZV::UIA {
class Font;
}

namespace ZV::ZWL {

class Property {
public:
    enum eUnit : std::uint32_t {
        eNumber = 0,  // int or float
        ePixels = 1,  // int or float with "px"
        ePercent = 2, // int or float with "%"
        eBool = 3,    // bool
        eUrl = 4,     // string: the text of url("...")
        eString = 5,  // string: an identifier
        eColor = 6,   // unsigned: 0xAARRGGBB
        eFont = 7,    // UIA::Font const*
        ePicture = 8, // LazyPicture
        ePoint = 9,   // GP::Point
    };

    // std::monostate is "no value".
    using tValue = std::variant<std::monostate, float, std::uint32_t, std::int32_t, bool, std::string, UIA::Font const*,
                                GP::Point, LazyPicture>;

    Property() = default;
    Property(tValue value, zv::symbol name, eUnit unit) : m_value(std::move(value)), m_name(name), m_unit(unit) {}

    tValue const& getValue() const { return m_value; }
    zv::symbol getName() const { return m_name; }
    eUnit getUnit() const { return m_unit; }

    // The value when it holds exactly the alternative T, else null.
    template <typename T>
    T const* get() const
    {
        return std::get_if<T>(&m_value);
    }

    // The word "no" (an identifier, unit 5): every typed reader takes it as its empty value.
    bool isNo() const;

    // A bool of any unit; an int or unsigned of unit 0 (true when not 0); the words "yes",
    // "true" (true), "no", "false" (false), case-sensitive. Null for anything else.
    bool const* getBoolValue() const;

private:
    tValue m_value;
    zv::symbol m_name;
    eUnit m_unit = eNumber;
};

// The reading rule of the typed style getters (unsigned, int, bool, std::string, Font pointer,
// LazyPicture). The value must hold exactly T (whatever its unit; an int is not read as unsigned
// nor the reverse, a float by neither); bool goes through getBoolValue. Otherwise the word "no"
// gives T's empty value. Both count as found; anything else, a null property included, gives
// the default, not found. `found` may be null.
template <typename T>
T readStyleValue(Property const* property, T const& defaultValue, bool* found)
{
    static_assert(std::is_same_v<T, std::uint32_t> || std::is_same_v<T, std::int32_t> || std::is_same_v<T, bool>
                      || std::is_same_v<T, std::string> || std::is_same_v<T, UIA::Font const*>
                      || std::is_same_v<T, LazyPicture> || std::is_same_v<T, GP::Point>,
                  "no style reader for this type");
    auto answer = [found](bool isFound) {
        if (found)
            *found = isFound;
    };
    if (property) {
        if constexpr (std::is_same_v<T, bool>) {
            if (bool const* value = property->getBoolValue()) {
                answer(true);
                return *value;
            }
        } else if (T const* value = property->get<T>()) {
            answer(true);
            return *value;
        }
        if (property->isNo()) {
            answer(true);
            return T{};
        }
    }
    answer(false);
    return defaultValue;
}

} // namespace ZV::ZWL
