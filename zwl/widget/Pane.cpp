// The pane's tree and overlays, its style sheet, its widget timers and the window services that
// do nothing without a window. Input routing is in PaneInput.cpp, alignment and painting in
// PaneUpdate.cpp.

#include "zwl/widget/Pane.h"

#include "zwl/resource/ManagerContainer.h"
#include "zwl/style/StyleSheetManager.h"
#include "zwl/widget/DesignWidget.h"

#include <algorithm>

namespace ZV::ZWL {

Pane::Pane() { DesignWidget::paneCreated(this); }

Pane::~Pane()
{
    if (m_root)
        m_root->paneDestroyed();
    DesignWidget::paneDestroyed(this);
}

// ---- window services: nothing without a window ----

GP::Rect Pane::getOverlayArea() const { return {0, 0, m_size.x, m_size.y}; }

void Pane::invalidateOverlayArea()
{
    if (m_root)
        m_root->setInvalid(0);
}

void Pane::setCursor(eStdCursor) {}
void Pane::setCursorPos(GP::Point const&) {}
void Pane::setCursor(void*) {}
void Pane::resetCursor() {}
GP::Point Pane::translateToScreen(GP::Point const& point) { return point; }
GP::Point Pane::translateToWindow(GP::Point const& point) { return point; }
UIA::WindowBase* Pane::getWindow() { return nullptr; }
void Pane::startRelativeMouseMove() {}
void Pane::stopRelativeMouseMove() {}
std::string Pane::getTextFromClipboard() { return {}; }
void Pane::copyToClipboard(std::string const&) {}
void Pane::textInputStart(UIA::TextInputBase*) {}
void Pane::textInputEnd() {}
void Pane::textInputResetMarkedRange() {}
void Pane::openFileDialog(bool, std::string const&, std::string const&, std::function<void(std::string const&)>) {}
void Pane::setModalKeyInput(bool) {}
void Pane::setKeyFocus() {}
void Pane::killFocus() {}

// ---- tree and overlays ----

void Pane::setRoot(std::shared_ptr<Widget> root, std::string const& name)
{
    eraseAllOverlayWidgets();
    // Leaving the pane makes it drop its root; the old root lives until the call ends.
    std::shared_ptr<Widget> const old = m_root;
    if (old)
        old->setPane(nullptr);
    m_root = std::move(root);
    if (!m_root)
        return;
    m_root->setPane(this);
    m_root->m_id = zv::symbol(name);
    m_root->setSize(m_size);
    m_root->setStyleSheetChanged();
    m_root->setAlign();
    forceAlign();
}

void Pane::setSize(GP::Point size)
{
    if (size == m_size)
        return;
    m_size = size;
    if (m_root) {
        m_root->setSize(size);
        m_root->setAlign();
    }
    eraseAllOverlayWidgets();
}

void Pane::addOverlayWidget(std::shared_ptr<Widget> const& widget)
{
    if (!widget)
        return;
    std::shared_ptr<Widget> const keep = widget;
    bool const wasEmpty = m_overlays.empty();
    std::erase(m_overlays, keep);
    m_overlays.push_back(keep);
    if (wasEmpty)
        m_overlaySignal(true);
}

void Pane::removeOverlayWidget(Widget& widget)
{
    auto const it = std::find_if(m_overlays.begin(), m_overlays.end(),
                                 [&widget](std::shared_ptr<Widget> const& overlay) { return overlay.get() == &widget; });
    if (it == m_overlays.end())
        return;
    // The list may hold the last reference; the widget goes only after the signal.
    std::shared_ptr<Widget> const removed = *it;
    m_overlays.erase(it);
    if (m_overlays.empty())
        m_overlaySignal(false);
}

void Pane::eraseAllOverlayWidgets()
{
    // Every turn takes the first overlay out of the list, also when erasing it from its parent
    // does not reach this pane (an overlay of another pane, or of none), so the loop always ends.
    while (!m_overlays.empty()) {
        std::shared_ptr<Widget> const overlay = m_overlays.front();
        if (overlay->m_pane == this && overlay->m_parent)
            overlay->m_parent->eraseChild(*overlay);
        if (!m_overlays.empty() && m_overlays.front() == overlay)
            removeOverlayWidget(*overlay);
    }
}

// ---- style ----

StyleSheet* Pane::getStyleSheet() const
{
    if (m_ownStyleSheet)
        return m_ownStyleSheet;
    StyleSheetManager* manager = StyleSheetManager::get();
    return manager ? &manager->getDefaultStyleSheet() : nullptr;
}

void Pane::setStyleSheet(StyleSheet* sheet)
{
    if (sheet == m_ownStyleSheet)
        return;
    m_ownStyleSheet = sheet;
    if (m_root) {
        m_root->dropSubtreeCacheEntries();
        m_root->setStyleSheetChanged();
    }
}

ManagerContainer* Pane::getManagerContainer() { return ManagerContainer::get(); }

std::int32_t Pane::getCommonTimeInterval(int index) const
{
    if (index < 0 || index >= static_cast<int>(m_commonTimeIntervals.size()))
        return 0;
    return m_commonTimeIntervals[index];
}

// ---- widget timers ----

void Pane::setWidgetTimer(Widget& widget, int ticks)
{
    if (ticks > 0) {
        m_timers[&widget] = ticks;
        return;
    }
    auto const it = m_timers.find(&widget);
    if (it != m_timers.end())
        it->second = 0;
}

int Pane::getWidgetTimer(Widget const& widget) const
{
    auto const it = m_timers.find(const_cast<Widget*>(&widget));
    return it == m_timers.end() ? -1 : it->second;
}

void Pane::executeTimers()
{
    for (auto it = m_timers.begin(); it != m_timers.end();) {
        auto const next = std::next(it);
        if (it->second > 0) {
            // An entry of a widget that left the pane was set to 0, so the widget here lives.
            Widget* widget = it->first;
            if (widget->isShown() && --it->second == 0) {
                std::shared_ptr<Widget> const keep = keepAlive(widget);
                ++m_timerDispatchDepth;
                if (keep)
                    keep->onTimer();
                --m_timerDispatchDepth;
            }
        } else if (m_timerDispatchDepth < 1) {
            m_timers.erase(it);
        }
        it = next;
    }
}

std::shared_ptr<Widget> Pane::keepAlive(Widget* widget) { return widget ? widget->weak_from_this().lock() : nullptr; }

} // namespace ZV::ZWL
