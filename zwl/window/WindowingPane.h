#pragma once
// The pane whose window services reach a real window: cursor, clipboard, text input, key focus,
// file dialogs and screen coordinates go to getWindow() (nothing when it is null); window
// notices (key resigned, deactivated) and drag requests are routed to the widgets.

#include "zwl/widget/Pane.h"

namespace ZV::ZWL {

class WindowingPane : public Pane {
public:
    GP::Point translateToScreen(GP::Point const& point) override;
    void setModalKeyInput(bool on) override;
    void setKeyFocus() override;
    void killFocus() override;
    void textInputStart(UIA::TextInputBase* client) override;
    void textInputEnd() override;
    void textInputResetMarkedRange() override;
    void setCursor(eStdCursor cursor) override;
    void setCursor(void* nativeCursor) override;
    void resetCursor() override;
    void setCursorPos(GP::Point const& point) override;
    void startRelativeMouseMove() override;
    void stopRelativeMouseMove() override;
    std::string getTextFromClipboard() override;
    void copyToClipboard(std::string const& text) override;
    void openFileDialog(bool save, std::string const& caption, std::string const& initialPath,
                        std::function<void(std::string const&)> chosen) override;
    // 1300 to 1399 to onDragDrop; the window resigning key clears the focus widget; the window
    // going inactive releases a held button on its widget (no click) and forgets the over and
    // down widgets; everything else as the pane.
    bool onEvent(UIA::u32 id, UIA::EventData* data) override;
    // Drag requests (1300) become the last mouse position and go to the widget under it, then
    // its ancestors, until one accepts; other drag ids are not handled.
    bool onDragDrop(UIA::u32 id, UIA::EventData* data);
};

} // namespace ZV::ZWL
