/*
 * Checks URLs and hands them to the process-wide launcher. openURL accepts only text that
 * isAbsoluteURL passes. It then calls the launcher installed by setLauncher, or this file's
 * XdgOpenLauncher when none is installed. The atomic pointer is the only state shared between the
 * two calls.
 */
#include "platform/carbon/launch/Launcher.h"

#include "platform/carbon/launch/xdg/XdgOpenLauncher.h"

#include <atomic>
#include <cctype>
#include <cstring>

namespace platform::carbon::launch {
namespace {

XdgOpenLauncher s_xdgOpen;
// Release on store and acquire on load mean that a thread which sees a newly installed launcher
// also sees its construction.
std::atomic<ILauncher*> s_installed{nullptr};

bool isSchemeChar(unsigned char c) { return std::isalnum(c) || c == '+' || c == '-' || c == '.'; }

bool isURLChar(unsigned char c)
{
    return std::isalnum(c) || std::strchr("-._~:/?#[]@!$&'()*+,;=", c) != nullptr;
}

} // namespace

bool isAbsoluteURL(std::string const& text)
{
    auto const colon = text.find(':');
    // A missing colon, an empty scheme (":x") and a scheme not starting with a letter ("1http:",
    // "-x:y") are all refused.
    if (colon == std::string::npos || colon == 0 || !std::isalpha(static_cast<unsigned char>(text[0])))
        return false;
    for (std::size_t i = 1; i < colon; ++i)
        if (!isSchemeChar(static_cast<unsigned char>(text[i])))
            return false;
    for (std::size_t i = colon + 1; i < text.size(); ++i) {
        auto const c = static_cast<unsigned char>(text[i]);
        if (c == '%') {
            if (i + 2 >= text.size() || !std::isxdigit(static_cast<unsigned char>(text[i + 1]))
                || !std::isxdigit(static_cast<unsigned char>(text[i + 2])))
                return false;
            i += 2;
        } else if (c == 0 || c > 0x7F || !isURLChar(c)) {
            return false;
        }
    }
    return true;
}

int openURL(std::string const& url)
{
    if (!isAbsoluteURL(url))
        return kInvalidURLError;
    // The pointer is loaded once, so a concurrent setLauncher cannot swap launchers in the middle
    // of a call. The cast gives both branches the common type ILauncher&.
    ILauncher* installed = s_installed.load(std::memory_order_acquire);
    return (installed ? *installed : static_cast<ILauncher&>(s_xdgOpen)).open(url);
}

void setLauncher(ILauncher* launcher) { s_installed.store(launcher, std::memory_order_release); }

} // namespace platform::carbon::launch
