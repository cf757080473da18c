#include "gp/diagnostics/Assertion.h"

#include "gp/diagnostics/DebugTrace.h"
#include "gp/message/Message.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace ZV::GP {
namespace {

constexpr std::size_t kMaxText = 1024;

// Null for texts the box cannot take: non-ASCII bytes, or 1,024 bytes and longer.
char const* acceptable(char const* text)
{
    if (!text)
        return nullptr;
    std::size_t const length = strnlen(text, kMaxText);
    if (length >= kMaxText)
        return nullptr;
    for (std::size_t i = 0; i < length; ++i)
        if (static_cast<unsigned char>(text[i]) >= 0x80)
            return nullptr;
    return text;
}

} // namespace

std::atomic<int> Assertion::s_iAssertReenter{1};
bool Assertion::s_bSilent = false;

void Assertion::setSilent(bool silent) { s_bSilent = silent; }

int Assertion::DoFail(char const* file, int line, char const* text)
{
    file = acceptable(file);
    text = acceptable(text);

    if (s_iAssertReenter.fetch_sub(1) <= 0) {
        s_iAssertReenter.fetch_add(1);
        std::raise(SIGTRAP);
        return 1;
    }

    // The C library's own "(null)" is not guaranteed for a null %s argument: spell it out.
    char const* shownFile = file ? file : "(null)";
    char message[kMaxText];
    if (text)
        std::snprintf(message, sizeof message, "Error %s:%d\n\n%s", shownFile, line, text);
    else
        std::snprintf(message, sizeof message, "Error %s:%d", shownFile, line);

    Message::show(message, Message::eTypeOK, Message::eButtonNone, Message::eIconInformation, nullptr);
    fcloseall();
    std::exit(1);
}

} // namespace ZV::GP
