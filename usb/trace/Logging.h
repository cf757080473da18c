#pragma once
// The failure trace of the USB hardware layer: printf-style lines that begin with a category
// name ("DFUDevice", "FX2Device"). The report level decides which lines are produced and where
// they go: report levels 0 and 1 write to standard error, 2 and 3 send lines of level 2 and 3
// to the system log. All state is fixed for the life of the program by default; the setter is
// there for tests and diagnostics.

#include <mutex>
#include <ostream>
#include <set>
#include <string>

namespace ZV::ZHL2::Logging {

// The level of a message: 1 detailed failure traces, 2 errors, 3 critical.
using Level = unsigned;

namespace detail {
// The lowest message level that is produced; 2 at start. Valid values are 0 to 3.
extern unsigned __reportLevelAsUInt;
// Formats and routes one message; never fails visibly. Format and arguments as printf.
void __trace__msg(Level level, char const* format, ...) __attribute__((format(printf, 2, 3)));
} // namespace detail

// Streams by report level: standard error for 0 and 1, none for 2 and 3.
extern std::ostream* destinationStream[4];
// Categories whose level-1 lines are produced; empty at start.
extern std::set<std::string> allowedCategories;
// Serialises the write and flush of one line to a stream.
extern std::mutex mtxTrace;

bool isAllowedCategory(char const* name);
// Sets the report level (not used by the program itself).
void setReportLevel(unsigned level);

// The call-site rule: level 1 needs report level 1 or lower and an allowed category; levels 2
// and 3 need a report level at or below their own.
inline bool isProduced(Level level, char const* category)
{
    if (detail::__reportLevelAsUInt > level)
        return false;
    return level != 1 || isAllowedCategory(category);
}

} // namespace ZV::ZHL2::Logging

// Traces one line "<category>: ..." at a level; the arguments are evaluated only when the line
// is produced. The format's first conversion is the "%s: " of the category.
#define ZHL2_TRACE(level, category, format, ...)                                                                     \
    do {                                                                                                             \
        if (::ZV::ZHL2::Logging::isProduced((level), (category)))                                                    \
            ::ZV::ZHL2::Logging::detail::__trace__msg((level), (format), (category)__VA_OPT__(, ) __VA_ARGS__);       \
    } while (0)
