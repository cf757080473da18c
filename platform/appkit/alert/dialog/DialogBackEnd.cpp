/*
 * Shows an alert as a modal dialog window. layout wraps the texts and places the buttons before
 * the window opens, and paint draws from that layout. The input handlers set m_answer, which
 * answered() reports so the modal loop can end. When runWindow fails, the standard-error back end
 * answers instead. The text renderers, canvas, runWindow, drawButton and contains are inherited
 * from dialog::ModalDialog.
 */
#include "platform/appkit/alert/dialog/DialogBackEnd.h"

#include "platform/appkit/alert/stderr/StderrBackEnd.h"
#include "platform/appkit/dialog/ModalDialog.h"

#include <algorithm>
#include <optional>

namespace platform::appkit::alert {

namespace {

constexpr int kWidth = 420;
constexpr int kMargin = 20;
constexpr int kButtonHeight = 28;
constexpr int kButtonGap = 10;

class Dialog final : public dialog::ModalDialog {
public:
    explicit Dialog(Alert const& alert) : m_alert(alert) {}

    int run()
    {
        layout();
        // The window title is the message text. On success m_answer is dereferenced, so a true
        // return must come with an answer set.
        if (!runWindow(m_alert.messageText, kWidth, m_height))
            return StderrBackEnd().runModal(m_alert);
        return *m_answer;
    }

    // The window's close button acts like Escape.
    void nativeCloseRequested() override { cancel(); }
    void nativeInput(NativeInputEvent const& event) override
    {
        using Kind = NativeInputEvent::Kind;
        if (event.kind == Kind::KeyDown) {
            // Both Return and keypad Enter press the default button; the index is valid by the
            // IBackEnd contract.
            if (event.keyCode == carbon::kVK_Return || event.keyCode == carbon::kVK_ANSI_KeypadEnter)
                m_answer = m_alert.buttons[m_alert.defaultButton].tag;
            else if (event.keyCode == carbon::kVK_Escape)
                cancel();
        } else if (event.kind == Kind::ButtonDown && event.button == 0) {
            // m_buttons runs parallel to m_alert.buttons, so a hit on rectangle i answers with
            // button i's tag.
            for (std::size_t i = 0; i < m_buttons.size(); ++i)
                if (contains(m_buttons[i], event.x, event.y))
                    m_answer = m_alert.buttons[i].tag;
        }
    }

private:
    bool answered() const override { return m_answer.has_value(); }

    // The first button titled exactly "Cancel" wins; otherwise a lone button is pressed. With
    // several buttons and no "Cancel", nothing happens and the dialog stays open.
    void cancel()
    {
        for (Button const& b : m_alert.buttons)
            if (b.title == "Cancel") {
                m_answer = b.tag;
                return;
            }
        if (m_alert.buttons.size() == 1)
            m_answer = m_alert.buttons.front().tag;
    }

    void layout()
    {
        int const textWidth = kWidth - 2 * kMargin;
        m_lines = m_text.wrap(m_alert.informativeText, textWidth);
        m_titleLines = m_bold.wrap(m_alert.messageText, textWidth);
        // Example: one bold line of 16 px gives 20 + 16 + 8 = 44; three text lines of 15 px then
        // give 44 + 45 + 20 = 109 as the button top, and a height of 109 + 28 + 20 = 157.
        int y = kMargin + static_cast<int>(m_titleLines.size()) * m_bold.lineHeight() + 8;
        y += static_cast<int>(m_lines.size()) * m_text.lineHeight() + kMargin;
        m_buttonTop = y;
        m_height = y + kButtonHeight + kMargin;
        // The first button is the rightmost.
        int right = kWidth - kMargin;
        for (Button const& b : m_alert.buttons) {
            // Each button is at least 80 px wide, otherwise the title width plus 24. The first
            // button's right edge is 400.
            int const w = std::max(80, m_text.width(b.title) + 24);
            m_buttons.push_back({right - w, m_buttonTop, right, m_buttonTop + kButtonHeight});
            right -= w + kButtonGap;
        }
    }

    void paint() override
    {
        // The canvas is sized to the dialog on every paint and filled with light grey.
        m_canvas.resize(kWidth, m_height, 0xFFECECEC);
        int y = kMargin;
        for (std::string const& line : m_titleLines) {
            m_bold.draw(m_canvas, kMargin, y, line, 0x000000);
            y += m_bold.lineHeight();
        }
        y += 8;
        for (std::string const& line : m_lines) {
            m_text.draw(m_canvas, kMargin, y, line, 0x202020);
            y += m_text.lineHeight();
        }
        for (std::size_t i = 0; i < m_buttons.size(); ++i)
            drawButton(m_buttons[i], m_alert.buttons[i].title, i == m_alert.defaultButton);
    }

    // A reference, so the alert must outlive the dialog; runModal keeps both for the whole call.
    Alert const& m_alert;
    std::vector<std::string> m_lines, m_titleLines;
    std::vector<PixelRect> m_buttons;
    int m_buttonTop = 0;
    int m_height = 0;
    std::optional<int> m_answer;
};

} // namespace

int DialogBackEnd::runModal(Alert const& alert)
{
    Dialog dialog(alert);
    return dialog.run();
}

} // namespace platform::appkit::alert
