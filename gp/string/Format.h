#pragma once
// Boost.Format applied to arguments. Patterns use positional ("%1%") or printf-style ("%d",
// "%u") directives. Boost.Format's default error policy holds: a pattern with more or fewer
// placeholders than arguments throws boost::io::format_error.

#include <boost/format.hpp>

#include <string>

namespace ZV::GP::DETAIL {

template <typename CharT>
struct FormatHelper {
    using FormatType = boost::basic_format<CharT>;
    using FormatResultStringType = std::basic_string<CharT>;
};

template <typename CharT>
struct FormatApply {
    // Feeds the arguments into the format in order and returns the text.
    template <typename... Args>
    static typename FormatHelper<CharT>::FormatResultStringType apply(typename FormatHelper<CharT>::FormatType format,
                                                                      const Args&... args)
    {
        (format % ... % args);
        return format.str();
    }
};

// Formats the arguments with the pattern: BasicFormat("S%u", 7u) gives "S7".
template <typename CharT, typename... Args>
typename FormatHelper<CharT>::FormatResultStringType BasicFormat(const CharT* pattern, const Args&... args)
{
    return FormatApply<CharT>::apply(typename FormatHelper<CharT>::FormatType(pattern), args...);
}

} // namespace ZV::GP::DETAIL
