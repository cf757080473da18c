/*
 * Writes the alert to standard error as one string, with a single fwrite and a flush, and answers
 * the default button at once. It relies on a valid default index, which runModal in the core
 * ensures. For example, "Yes" and "No" with default 1 give the line "Yes [No]" and the answer "->
 * No".
 */
#include "platform/appkit/alert/stderr/StderrBackEnd.h"

#include <cstdio>

namespace platform::appkit::alert {

int StderrBackEnd::runModal(Alert const& alert)
{
    std::string text = alert.messageText + "\n" + alert.informativeText + "\n";
    for (std::size_t i = 0; i < alert.buttons.size(); ++i) {
        std::string const& title = alert.buttons[i].title;
        text += (i ? " " : "") + (i == alert.defaultButton ? "[" + title + "]" : title);
    }
    Button const& answer = alert.buttons[alert.defaultButton];
    text += "\n-> " + answer.title + "\n";
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fflush(stderr);
    return answer.tag;
}

} // namespace platform::appkit::alert
