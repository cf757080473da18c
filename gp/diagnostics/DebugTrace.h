#pragma once
// Diagnostic lines for named groups, written to the trace's log file when one is open, else to
// standard error. Each line is one fprintf; nothing else is synchronised.

#include "gp/string/CharSequence.h"

#include <cstdio>
#include <set>
#include <string>

namespace ZV::GP {

class DebugTrace {
public:
    // True for a null group, the empty group and a group whose name begins with "+".
    static bool isGroupEnabled(char const* group);
    // For an enabled group: "<name>: <text>\n" with one leading "+" or "-" of the name skipped,
    // or "<text>\n" when no name remains. The text is read as a NUL-terminated C text.
    static void printLine(char const* group, CharSequence<char> const& text);
    // Empties the set of group names (at the library's stop).
    static void clearGroupFilter();

    // Group names; the set does not decide which groups are enabled.
    static std::set<std::string> s_setDebugTraceGroups;
};

// The trace's log file; none is opened, so lines go to standard error.
extern std::FILE* s_fErr;

// Closes the trace's log file when one is open and forgets it.
void fcloseall();

} // namespace ZV::GP
