#pragma once
// Failed assertions: the place of the failure in an OK message box, then the end of the program
// with status 1.

#include <atomic>

namespace ZV::GP {

class Assertion {
public:
    // Shows "Error <file>:<line>\n\n<text>" (or "Error <file>:<line>" without a text, cut to
    // 1,023 bytes) in an OK box captioned with the application's name, closes the trace's log
    // file and exits with status 1. A file or text holding a byte of 0x80 or above, or 1,024
    // bytes long or longer, is dropped; a dropped or null file shows as "(null)". A failure
    // raised while another is being reported (on any thread) executes a breakpoint trap at once,
    // which ends the process when no debugger is attached; only a debugger continuing from it
    // sees the result 1.
    static int DoFail(char const* file, int line, char const* text);
    // Stores the silent flag (the failure path does not consult it).
    static void setSilent(bool silent);

    static std::atomic<int> s_iAssertReenter;
    static bool s_bSilent;
};

} // namespace ZV::GP

// Fails with the place and the given text (a C text or nullptr) when `expr` is false.
#define ZV_GP_ASSERT(expr, text)                                                                   \
    do {                                                                                           \
        if (!(expr) && ::ZV::GP::Assertion::DoFail(__FILE__, __LINE__, (text)) == 1)               \
            __builtin_trap();                                                                      \
    } while (false)
