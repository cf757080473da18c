/*
 * Runs a modal dialog in a window of its own. After checking both fonts, it places the window on
 * the first screen and creates it with the dialog itself as the receiver of native events. It
 * paints into m_canvas and shows the window, then spins the main run loop in the modal-panel mode
 * until answered() holds, restoring the outer modal flag. Exposure and repaint copy the canvas to
 * the window, while fill and drawButton write canvas pixels directly.
 */
#include "platform/appkit/dialog/ModalDialog.h"

#include "platform/appkit/core/Internal.h"
#include "platform/foundation/runloop/RunLoop.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <vector>

namespace platform::appkit::dialog {

bool ModalDialog::runWindow(std::string const& title, int width, int height)
{
    // Both fonts are checked before any window exists.
    for (alert::TextRenderer const* font : {&m_text, &m_bold})
        if (!font->ready()) {
            std::fprintf(stderr, "The dialog \"%s\" cannot be shown: %s\n", title.c_str(), font->problem().c_str());
            return false;
        }
    std::vector<ScreenInfo> screens = windowSystem().screens();
    PixelRect const screen = screens.empty() ? PixelRect{0, 0, width, height} : screens.front().visibleFrame;
    // Centred horizontally and a third of the spare height down: a 400×300 dialog on a 1920×1080
    // screen at 0,0 gets left 760 and top 260; a dialog taller than the screen starts at its top.
    int const left = screen.left + (screen.width() - width) / 2;
    int const top = screen.top + std::max(0, (screen.height() - height) / 3);
    NativeWindowParams params;
    params.title = title;
    params.client = {left, top, left + width, top + height};
    params.resizable = false;
    m_native = windowSystem().createWindow(params, *this);
    if (!m_native)
        return false;
    paint();
    m_native->setVisible(true);
    m_native->activate();
    // Saving the outer flag lets a dialog opened inside another leave the outer session marked
    // when it ends.
    bool const outer = detail::modalSessionRunning();
    detail::setModalSessionRunning(true);
    auto& loop = foundation::RunLoop::main();
    while (!answered())
        loop.runMode(foundation::NSModalPanelRunLoopMode, std::nullopt, true);
    detail::setModalSessionRunning(outer);
    m_native.reset();
    return true;
}

// Presents only the exposed area of the canvas as already painted; nothing is repainted.
void ModalDialog::nativeExposed(PixelRect area) { m_native->present(m_canvas, area); }

void ModalDialog::repaint()
{
    paint();
    m_native->present(m_canvas, {0, 0, m_canvas.width, m_canvas.height});
}

void ModalDialog::drawButton(PixelRect r, std::string const& title, bool isDefault)
{
    fill(r, 0xFF808080);
    fill({r.left + 1, r.top + 1, r.right - 1, r.bottom - 1}, isDefault ? 0xFF2A6FDB : 0xFFFFFFFF);
    // Centres the title in the button using the regular font's measured width and line height.
    int const tx = r.left + (r.width() - m_text.width(title)) / 2;
    int const ty = r.top + (r.height() - m_text.lineHeight()) / 2;
    m_text.draw(m_canvas, tx, ty, title, isDefault ? 0xFFFFFF : 0x000000);
}

void ModalDialog::fill(PixelRect r, std::uint32_t colour)
{
    for (int y = std::max(0, r.top); y < std::min(m_canvas.height, r.bottom); ++y)
        for (int x = std::max(0, r.left); x < std::min(m_canvas.width, r.right); ++x) {
            // Pixels are stored blue, green, red, then an alpha that is always 0xFF, whatever the
            // colour's top byte holds.
            std::uint8_t* p = m_canvas.row(y) + x * 4;
            p[0] = colour & 0xFF, p[1] = (colour >> 8) & 0xFF, p[2] = (colour >> 16) & 0xFF, p[3] = 0xFF;
        }
}

} // namespace platform::appkit::dialog
