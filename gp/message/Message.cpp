/*
 * Turns a button-set code into labelled buttons, picks the default by answer code, maps the icon
 * code to an alert style and runs the alert modally, answering with the tag of the pressed button.
 * The label constants are the catalogue keys looked up in the library's text domain. buttonsOf and
 * styleOf are plain tables, and show builds an Alert from them before handing it to runModal.
 */
#include "gp/message/Message.h"

#include "gp/app/Application.h"
#include "gp/gettext/GetText.h"
#include "gp/string/StringUtil.h"
#include "platform/appkit/alert/Alert.h"

#include <optional>
#include <string>
#include <vector>

namespace ZV::GP {
namespace {

using platform::appkit::alert::Style;

// The labels are the catalogue's keys; the domain caches answers by the key's address, so each
// label has one address.
constexpr char kOK[] = "OK";
constexpr char kCancel[] = "Cancel";
constexpr char kYes[] = "Yes";
constexpr char kNo[] = "No";
constexpr char kAbort[] = "Abort";
constexpr char kRetry[] = "Retry";
constexpr char kIgnore[] = "Ignore";

// One button: the catalogue key for its label, and the answer code that becomes the button's tag.
struct Label {
    char const* text;
    Message::eButton button;
};

// The order in each vector is the order the buttons are added to the alert. A code outside the six
// sets gives an empty vector, which show treats as nothing to show.
std::vector<Label> buttonsOf(Message::eType type)
{
    switch (type) {
    case Message::eTypeOK: return {{kOK, Message::eButtonOK}};
    case Message::eTypeOKCancel: return {{kOK, Message::eButtonOK}, {kCancel, Message::eButtonCancel}};
    case Message::eTypeYesNo: return {{kYes, Message::eButtonYes}, {kNo, Message::eButtonNo}};
    case Message::eTypeYesNoCancel:
        return {{kYes, Message::eButtonYes}, {kNo, Message::eButtonNo}, {kCancel, Message::eButtonCancel}};
    case Message::eTypeRetryCancel: return {{kRetry, Message::eButtonRetry}, {kCancel, Message::eButtonCancel}};
    case Message::eTypeAbortRetryIgnore:
        return {{kAbort, Message::eButtonAbort}, {kRetry, Message::eButtonRetry}, {kIgnore, Message::eButtonIgnore}};
    }
    return {};
}

// Codes 0, 3 and 4 share the informational style. Any other value gives no style, so the alert
// keeps its own.
std::optional<Style> styleOf(Message::eIcon icon)
{
    switch (icon) {
    case Message::eIconInformation:
    case Message::eIconQuestion:
    case Message::eIconAsterisk: return Style::Informational;
    case Message::eIconError: return Style::Critical;
    case Message::eIconWarning: return Style::Warning;
    }
    return std::nullopt;
}

} // namespace

Message::eButton Message::show(CharSequence<char> const& text, eType type, eButton defaultButton,
                               eIcon icon, char const* caption)
{
    std::vector<Label> const labels = buttonsOf(type);
    if (labels.empty())
        return defaultButton;

    platform::appkit::alert::Alert alert;
    // Both texts pass through UTF-16 on their way to the alert, which drops invalid sequences.
    alert.messageText = StringUtil::fromUTF_filter(std::string(caption ? caption : Application::s_pAppName));
    alert.informativeText = StringUtil::fromUTF_filter(text.str());
    for (std::size_t i = 0; i < labels.size(); ++i) {
        alert.buttons.push_back({GetLibraryTextDomain().get(labels[i].text), labels[i].button});
        // With YesNoCancel and default Cancel the match is at i == 2. A default that no label
        // carries, such as eButtonNone, leaves the index as the Alert had it.
        if (labels[i].button == defaultButton)
            alert.defaultButton = i;
    }
    alert.style = styleOf(icon);
    // The tag that runModal returns is the eButton value stored at push_back, so the cast gives
    // the answer code back.
    return static_cast<eButton>(platform::appkit::alert::runModal(std::move(alert)));
}

} // namespace ZV::GP
