#pragma once
// What the alert dialog and the file panels' dialog have in common: a fixed-size window of the
// window system in use, centred across the first screen and a third of the way down, drawn into
// one bitmap with the fonts fontconfig finds for DejaVu Sans (regular 13 px for text and buttons,
// bold 14 px for headings), and a nested run loop in the modal-panel mode that runs until the dialog has its answer.
//
// A dialog derives from ModalDialog, draws itself in paint() and handles close requests and
// input (keys by their virtual key codes, platform/carbon/keyboard/VirtualKeys.h); it calls
// repaint() after a change. Everything runs on the main thread.

#include "platform/appkit/alert/dialog/TextRenderer.h"
#include "platform/appkit/windowsystem/WindowSystem.h"
#include "platform/carbon/keyboard/VirtualKeys.h"
#include "platform/coregraphics/Bitmap.h"

#include <cstdint>
#include <memory>
#include <string>

namespace platform::appkit::dialog {

class ModalDialog : public INativeWindowEvents {
public:
    void nativeExposed(PixelRect area) override;
    void nativeGeometryChanged(PixelRect) override {}
    void nativeFocusChanged(bool) override {}

protected:
    // Opens the window (title, client size), paints it, shows and activates it, then runs the
    // main run loop in the modal-panel mode until answered() is true; the window is gone when it
    // returns. Other windows ignore input meanwhile (detail::modalSessionRunning), and an outer
    // modal session stays marked after a nested one ends. Blocks the main thread throughout.
    // False, at once, when the window system makes no window, or when a font is missing: that
    // problem is written to standard error then, so the dialog never shows invisible text.
    bool runWindow(std::string const& title, int width, int height);

    // Draws the whole dialog into m_canvas, sizing it first.
    virtual void paint() = 0;
    virtual bool answered() const = 0;

    // Paints again and shows the result; only while the window is open.
    void repaint();
    // A button: grey frame, blue face with white title when default, white with black otherwise.
    void drawButton(PixelRect r, std::string const& title, bool isDefault);
    // Fills the part of r inside the canvas with the colour 0xAARRGGBB.
    void fill(PixelRect r, std::uint32_t colour);
    static bool contains(PixelRect const& r, int x, int y) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; }

    alert::TextRenderer m_text{"DejaVu Sans", 13};
    alert::TextRenderer m_bold{"DejaVu Sans:bold", 14};
    coregraphics::Bitmap m_canvas;

private:
    std::unique_ptr<INativeWindow> m_native;
};

} // namespace platform::appkit::dialog
