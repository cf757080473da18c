/*
 * Writes trace lines for enabled groups to the log file held in s_fErr, or to standard error while
 * s_fErr is null; fcloseall closes that file.
 */
#include "gp/diagnostics/DebugTrace.h"

namespace ZV::GP {

std::set<std::string> DebugTrace::s_setDebugTraceGroups;
std::FILE* s_fErr = nullptr;

bool DebugTrace::isGroupEnabled(char const* group)
{
    return !group || group[0] == '\0' || group[0] == '+';
}

void DebugTrace::printLine(char const* group, CharSequence<char> const& text)
{
    if (!isGroupEnabled(group))
        return;
    std::FILE* out = s_fErr ? s_fErr : stderr;
    char const* name = group;
    if (name && (name[0] == '+' || name[0] == '-'))
        ++name;
    if (name && name[0] != '\0')
        std::fprintf(out, "%s: %s\n", name, text.data());
    else
        std::fprintf(out, "%s\n", text.data());
    // The line is flushed at once, so it is in the file before anything reads it back.
    if (s_fErr)
        std::fflush(s_fErr);
}

void DebugTrace::clearGroupFilter() { s_setDebugTraceGroups.clear(); }

void fcloseall()
{
    if (s_fErr) {
        std::fclose(s_fErr);
        s_fErr = nullptr;
    }
}

} // namespace ZV::GP
