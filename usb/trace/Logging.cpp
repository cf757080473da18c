/*
 * Holds the trace's shared state and routes each produced message. A message goes to the stream
 * picked by the report level; when that level has no stream, only error and critical messages go
 * to the system log.
 */
#include "usb/trace/Logging.h"

#include "platform/asl/asl.h"

#include <cstdarg>
#include <cstdio>
#include <iostream>

namespace ZV::ZHL2::Logging {

namespace detail {
unsigned __reportLevelAsUInt = 2;
}

std::ostream* destinationStream[4] = {&std::cerr, &std::cerr, nullptr, nullptr};
std::set<std::string> allowedCategories;
std::mutex mtxTrace;

bool isAllowedCategory(char const* name) { return name && allowedCategories.count(name) != 0; }

void setReportLevel(unsigned level) { detail::__reportLevelAsUInt = level; }

namespace detail {

void __trace__msg(Level level, char const* format, ...)
{
    unsigned const reportLevel = __reportLevelAsUInt;
    // Report levels 0 and 1 find standard error by default; 2, 3 and any value above 3 find no
    // stream.
    std::ostream* stream = reportLevel < 4 ? destinationStream[reportLevel] : nullptr;
    va_list args;
    va_start(args, format);
    if (stream) {
        // Formatted before the lock, cut at 1023 characters.
        char line[1024];
        std::vsnprintf(line, sizeof line, format, args);
        std::lock_guard<std::mutex> lock(mtxTrace);
        *stream << line;
        stream->flush();
    } else if (level == 2 || level == 3) {
        // Level 2 becomes the system log's error level and 3 its critical level; level 1 with no
        // stream is dropped.
        platform::asl::asl_vlog(nullptr, nullptr, level == 2 ? platform::asl::ASL_LEVEL_ERR : platform::asl::ASL_LEVEL_CRIT,
                                format, args);
    }
    va_end(args);
}

} // namespace detail
} // namespace ZV::ZHL2::Logging
