#include "platform/appkit/panels/dialog/PanelDialog.h"

#include "platform/appkit/alert/Alert.h"
#include "platform/appkit/dialog/ModalDialog.h"
#include "platform/foundation/strings/Utf.h"

#include <filesystem>
#include <optional>

namespace platform::appkit::panels {

namespace {

constexpr int kWidth = 520;
constexpr int kHeight = 190;
constexpr int kMargin = 20;
constexpr int kFieldTop = 48;
constexpr int kFieldHeight = 26;
constexpr int kButtonHeight = 28;
constexpr int kButtonWidth = 90;

// What a key types: its characters as UTF-8, without control characters and without NSEvent's
// function-key characters (U+F700 to U+F8FF: arrows, F1 ...).
std::string typed(std::u16string const& characters)
{
    std::u16string printable;
    for (char16_t c : characters)
        if (c >= 0x20 && c != 0x7F && !(c >= 0xF700 && c <= 0xF8FF))
            printable += c;
    return foundation::utfConvert<char>(printable.data(), printable.data() + printable.size());
}

class Dialog final : public dialog::ModalDialog {
public:
    explicit Dialog(PanelRequest const& request) : m_request(request)
    {
        std::string dir = request.directory;
        if (!dir.empty() && dir.back() != '/')
            dir += '/';
        m_field = dir + (request.save ? request.nameFieldValue : std::string());
        m_prompt = !request.prompt.empty() ? request.prompt : request.save ? "Save" : "Open";
        m_confirmButton = {kWidth - kMargin - kButtonWidth, kHeight - kMargin - kButtonHeight, kWidth - kMargin, kHeight - kMargin};
        m_cancelButton = {m_confirmButton.left - 10 - kButtonWidth, m_confirmButton.top, m_confirmButton.left - 10, m_confirmButton.bottom};
    }

    PanelAnswer run()
    {
        if (!runWindow(!m_request.title.empty() ? m_request.title : m_prompt, kWidth, kHeight))
            return {};
        return *m_answer;
    }

    void nativeCloseRequested() override { m_answer = PanelAnswer{}; }
    void nativeInput(NativeInputEvent const& event) override
    {
        using Kind = NativeInputEvent::Kind;
        if (event.kind == Kind::KeyDown)
            key(event);
        else if (event.kind == Kind::ButtonDown && event.button == 0)
            click(event.x, event.y);
    }

private:
    bool answered() const override { return m_answer.has_value(); }

    void key(NativeInputEvent const& event)
    {
        if (event.keyCode == carbon::kVK_Return || event.keyCode == carbon::kVK_ANSI_KeypadEnter) {
            confirm();
        } else if (event.keyCode == carbon::kVK_Escape) {
            m_answer = PanelAnswer{};
        } else if (event.keyCode == carbon::kVK_Delete) {
            // Removes the last code point: its continuation bytes and its lead byte.
            while (!m_field.empty() && (static_cast<unsigned char>(m_field.back()) & 0xC0) == 0x80)
                m_field.pop_back();
            if (!m_field.empty())
                m_field.pop_back();
            repaint();
        } else if (std::string const text = typed(event.characters); !text.empty()) {
            m_field += text;
            repaint();
        }
    }

    void click(int x, int y)
    {
        if (contains(m_confirmButton, x, y))
            confirm();
        else if (contains(m_cancelButton, x, y))
            m_answer = PanelAnswer{};
    }

    void confirm()
    {
        Choice const choice = checkChoice(m_request, m_field);
        if (!choice.path) {
            m_problem = choice.problem;
            repaint();
            return;
        }
        if (choice.replaces) {
            alert::Alert question;
            question.messageText = "\u201C" + std::filesystem::path(*choice.path).filename().string() + "\u201D already exists. Do you want to replace it?";
            question.informativeText = "Replacing it will overwrite its current contents.";
            question.buttons = {{"Replace", 1}, {"Cancel", 0}};
            question.defaultButton = 1;
            if (alert::runModal(question) != 1)
                return;
        }
        m_answer = PanelAnswer{true, {*choice.path}};
    }

    void paint() override
    {
        m_canvas.resize(kWidth, kHeight, 0xFFECECEC);
        std::string const heading = m_request.save ? "Save as:" : m_request.canChooseFiles ? "Open:" : "Choose a folder:";
        m_bold.draw(m_canvas, kMargin, 18, heading, 0x000000);
        PixelRect const field{kMargin, kFieldTop, kWidth - kMargin, kFieldTop + kFieldHeight};
        fill(field, 0xFF808080);
        fill({field.left + 1, field.top + 1, field.right - 1, field.bottom - 1}, 0xFFFFFFFF);
        // The end of a long path stays visible, with the caret after it.
        int const room = field.width() - 12;
        std::size_t start = 0;
        while (start < m_field.size() && m_text.width(m_field.substr(start)) > room) {
            ++start;
            while (start < m_field.size() && (static_cast<unsigned char>(m_field[start]) & 0xC0) == 0x80)
                ++start;
        }
        std::string const shown = m_field.substr(start);
        int const textTop = field.top + (kFieldHeight - m_text.lineHeight()) / 2;
        m_text.draw(m_canvas, field.left + 5, textTop, shown, 0x000000);
        int const caret = field.left + 5 + m_text.width(shown) + 1;
        fill({caret, field.top + 4, caret + 1, field.bottom - 4}, 0xFF000000);
        int y = field.bottom + 8;
        if (!m_request.allowedFileTypes.empty()) {
            std::string types = "Types:";
            for (std::size_t i = 0; i < m_request.allowedFileTypes.size(); ++i)
                types += (i ? ", ." : " .") + m_request.allowedFileTypes[i];
            if (m_request.allowsOtherFileTypes)
                types += " and others";
            m_text.draw(m_canvas, kMargin, y, types, 0x404040);
        }
        y += m_text.lineHeight() + 4;
        if (!m_problem.empty())
            m_text.draw(m_canvas, kMargin, y, m_problem, 0xC00000);
        drawButton(m_confirmButton, m_prompt, true);
        drawButton(m_cancelButton, "Cancel", false);
    }

    PanelRequest const& m_request;
    std::string m_field;
    std::string m_prompt;
    std::string m_problem;
    PixelRect m_confirmButton, m_cancelButton;
    std::optional<PanelAnswer> m_answer;
};

} // namespace

PanelAnswer PanelDialog::runModal(PanelRequest const& request)
{
    Dialog dialog(request);
    return dialog.run();
}

} // namespace platform::appkit::panels
