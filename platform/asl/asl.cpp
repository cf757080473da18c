/*
 * Formats each log line into a string outside the lock, then, under one shared mutex, sends it to
 * syslog at the caller's level or, while a ScopedRecorder is alive, appends it to a shared list
 * that the recorder reads and clears at its start and end.
 */
#include "platform/asl/asl.h"

#include <cstdio>
#include <mutex>
#include <syslog.h>

namespace platform::asl {
namespace {

std::mutex s_mutex;
bool s_recording = false;
std::vector<Record> s_records;

std::string format(char const* text, va_list args)
{
    va_list copy;
    va_copy(copy, args);
    // vsnprintf consumes a va_list, so the length is measured on a copy and the original stays
    // usable for the second call; a format error (negative) or empty output gives an empty line.
    int const size = std::vsnprintf(nullptr, 0, text, copy);
    va_end(copy);
    if (size <= 0)
        return {};
    // The extra byte holds vsnprintf's terminating null, which the resize below drops.
    std::string line(static_cast<std::size_t>(size) + 1, '\0');
    std::vsnprintf(line.data(), line.size(), text, args);
    line.resize(static_cast<std::size_t>(size));
    return line;
}

} // namespace

int asl_vlog(aslclient client, aslmsg msg, int level, char const* text, va_list args)
{
    if (client || msg || !text)
        return -1;
    std::string const line = format(text, args);
    std::lock_guard<std::mutex> lock(s_mutex);
    if (s_recording)
        s_records.push_back({level, line});
    else
        syslog(level, "%s", line.c_str());
    return 0;
}

ScopedRecorder::ScopedRecorder()
{
    std::lock_guard<std::mutex> lock(s_mutex);
    s_recording = true;
    s_records.clear();
}

ScopedRecorder::~ScopedRecorder()
{
    std::lock_guard<std::mutex> lock(s_mutex);
    s_recording = false;
    s_records.clear();
}

std::vector<Record> ScopedRecorder::records() const
{
    std::lock_guard<std::mutex> lock(s_mutex);
    return s_records;
}

} // namespace platform::asl
