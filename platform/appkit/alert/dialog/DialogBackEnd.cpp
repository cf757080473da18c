#include "platform/appkit/alert/dialog/DialogBackEnd.h"

#include "platform/appkit/alert/dialog/TextRenderer.h"
#include "platform/appkit/core/Internal.h"
#include "platform/foundation/runloop/RunLoop.h"

#include <algorithm>
#include <optional>

namespace platform::appkit::alert {

namespace {

constexpr int kWidth = 420;
constexpr int kMargin = 20;
constexpr int kButtonHeight = 28;
constexpr int kButtonGap = 10;
constexpr std::uint32_t kReturn = 0xFF0D, kKeypadEnter = 0xFF8D, kEscape = 0xFF1B;
char const* const kRegularFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
char const* const kBoldFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

void fill(coregraphics::Bitmap& b, PixelRect r, std::uint32_t colour)
{
    for (int y = std::max(0, r.top); y < std::min(b.height, r.bottom); ++y)
        for (int x = std::max(0, r.left); x < std::min(b.width, r.right); ++x) {
            std::uint8_t* p = b.row(y) + x * 4;
            p[0] = colour & 0xFF, p[1] = (colour >> 8) & 0xFF, p[2] = (colour >> 16) & 0xFF, p[3] = 0xFF;
        }
}

class Dialog final : public INativeWindowEvents {
public:
    explicit Dialog(Alert const& alert) : m_alert(alert) {}

    int run()
    {
        layout();
        std::vector<ScreenInfo> screens = windowSystem().screens();
        PixelRect const screen = screens.empty() ? PixelRect{0, 0, kWidth, m_height} : screens.front().visibleFrame;
        int const left = screen.left + (screen.width() - kWidth) / 2;
        int const top = screen.top + std::max(0, (screen.height() - m_height) / 3);
        NativeWindowParams params;
        params.title = m_alert.messageText;
        params.client = {left, top, left + kWidth, top + m_height};
        params.resizable = false;
        m_native = windowSystem().createWindow(params, *this);
        if (!m_native)
            return m_alert.buttons[m_alert.defaultButton].tag;
        paint();
        m_native->setVisible(true);
        m_native->activate();
        bool const outer = detail::modalSessionRunning();
        detail::setModalSessionRunning(true);
        auto& loop = foundation::RunLoop::main();
        while (!m_answer)
            loop.runMode(foundation::NSModalPanelRunLoopMode, std::nullopt, true);
        detail::setModalSessionRunning(outer);
        m_native.reset();
        return *m_answer;
    }

    void nativeCloseRequested() override { cancel(); }
    void nativeExposed(PixelRect area) override { m_native->present(m_canvas, area); }
    void nativeGeometryChanged(PixelRect) override {}
    void nativeFocusChanged(bool) override {}
    void nativeKeyDown(std::uint32_t keysym) override
    {
        if (keysym == kReturn || keysym == kKeypadEnter)
            m_answer = m_alert.buttons[m_alert.defaultButton].tag;
        else if (keysym == kEscape)
            cancel();
    }
    void nativeButtonDown(int button, int x, int y) override
    {
        if (button != 1)
            return;
        for (std::size_t i = 0; i < m_buttons.size(); ++i) {
            PixelRect const& r = m_buttons[i];
            if (x >= r.left && x < r.right && y >= r.top && y < r.bottom)
                m_answer = m_alert.buttons[i].tag;
        }
    }

private:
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
        int y = kMargin + static_cast<int>(m_titleLines.size()) * m_bold.lineHeight() + 8;
        y += static_cast<int>(m_lines.size()) * m_text.lineHeight() + kMargin;
        m_buttonTop = y;
        m_height = y + kButtonHeight + kMargin;
        // The first button is the rightmost.
        int right = kWidth - kMargin;
        for (Button const& b : m_alert.buttons) {
            int const w = std::max(80, m_text.width(b.title) + 24);
            m_buttons.push_back({right - w, m_buttonTop, right, m_buttonTop + kButtonHeight});
            right -= w + kButtonGap;
        }
    }

    void paint()
    {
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
        for (std::size_t i = 0; i < m_buttons.size(); ++i) {
            PixelRect const r = m_buttons[i];
            bool const isDefault = i == m_alert.defaultButton;
            fill(m_canvas, r, 0xFF808080);
            fill(m_canvas, {r.left + 1, r.top + 1, r.right - 1, r.bottom - 1}, isDefault ? 0xFF2A6FDB : 0xFFFFFFFF);
            std::string const& title = m_alert.buttons[i].title;
            int const tx = r.left + (r.width() - m_text.width(title)) / 2;
            int const ty = r.top + (r.height() - m_text.lineHeight()) / 2;
            m_text.draw(m_canvas, tx, ty, title, isDefault ? 0xFFFFFF : 0x000000);
        }
    }

    Alert const& m_alert;
    TextRenderer m_text{kRegularFont, 13};
    TextRenderer m_bold{kBoldFont, 14};
    std::vector<std::string> m_lines, m_titleLines;
    std::vector<PixelRect> m_buttons;
    int m_buttonTop = 0;
    int m_height = 0;
    coregraphics::Bitmap m_canvas;
    std::unique_ptr<INativeWindow> m_native;
    std::optional<int> m_answer;
};

} // namespace

int DialogBackEnd::runModal(Alert const& alert)
{
    Dialog dialog(alert);
    return dialog.run();
}

} // namespace platform::appkit::alert
