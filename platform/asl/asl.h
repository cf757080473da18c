#pragma once
// The Apple System Log calls the hardware trace makes, on Linux. A line is formatted here and
// handed to the current sink: syslog(3) with the same level (ASL and syslog levels share their
// numbers), or a recorder that a test installs. Any thread; never fails visibly.

#include <cstdarg>
#include <string>
#include <vector>

namespace platform::asl {

constexpr int ASL_LEVEL_CRIT = 2;
constexpr int ASL_LEVEL_ERR = 3;

struct asl_client_rec;
struct asl_msg_rec;
using aslclient = asl_client_rec*;
using aslmsg = asl_msg_rec*;

// Logs one formatted line at level. Client and message must be null (the process's default
// connection); the line is not cut.
int asl_vlog(aslclient client, aslmsg msg, int level, char const* format, va_list args);

// One logged line, as a recorder keeps it.
struct Record {
    int level;
    std::string text;
};

// While alive, lines go to this recorder instead of syslog (tests). Not nestable.
class ScopedRecorder {
public:
    ScopedRecorder();
    ~ScopedRecorder();
    ScopedRecorder(ScopedRecorder const&) = delete;
    ScopedRecorder& operator=(ScopedRecorder const&) = delete;

    std::vector<Record> records() const;
};

} // namespace platform::asl
