#pragma once
// A UIA window class T turned into a window showing a widget tree: the object is at once the
// native window (T) and the tree's pane. It owns the offscreen canvas the tree is painted into
// and the pending invalid region, subscribes to the master tick and, on each tick, runs the
// widget timers, aligns the tree, collects what changed, paints only that into the canvas and
// asks the native window to redraw that region; the paint event then copies the canvas.
//
// Main thread only.

#include "gp/region/Region.h"
#include "ui/display/DeviceContext.h"
#include "ui/timer/EventTimerManager.h"
#include "ui/window/WindowBase.h"
#include "ui/window/WindowEvents.h"
#include "zwl/draw/BackgroundDrawingCanvas.h"
#include "zwl/window/WindowingPane.h"

#include <memory>

namespace ZV::ZWL {

template <class T>
class Window : public T, public WindowingPane {
public:
    // Ticks run at every master tick, after other subscribers of higher priority.
    static constexpr int kTickPriority = -10;

    Window() : m_canvas(std::make_unique<BackgroundDrawingCanvas>()) {}
    ~Window() override
    {
        stopTicks();
        m_canvas.reset();
        WindowingPane::textInputEnd();
        m_pendingRegion.clear();
    }

    UIA::WindowBase* getWindow() override { return this; }

    bool onEvent(UIA::u32 id, UIA::EventData* data) override
    {
        if (id == UIA::kEventWindowClosed) {
            stopTicks();
            bool const handled = T::onEvent(id, data);
            return handled || WindowingPane::onEvent(id, data);
        }
        bool const handled = T::onEvent(id, data);
        switch (id) {
        case UIA::kEventTimer:
            onTick();
            return true;
        case UIA::kEventWindowCreated:
            m_canvas->setBackingScaleFactor(T::getBackingScaleFactor());
            T::invalidate();
            m_eventTimer = T::setEventTimer(0, kTickPriority);
            onResized();
            return true;
        case UIA::kEventWindowResized:
            onResized();
            return true;
        case UIA::kEventWindowWillShow:
            redrawWholeWindow();
            return true;
        case UIA::kEventWindowPaint:
            if (!T::useOffscreenPictureInsteadOfPaintEvent()) {
                auto* paint = static_cast<UIA::PaintEventData*>(data);
                if (paint->dc)
                    paint->dc->updateFromPicture(*m_canvas->getPicture(), T::hasAlphaBlending());
            }
            return true;
        case UIA::kEventWindowBackingScaleChanged:
            m_canvas->setBackingScaleFactor(static_cast<UIA::BackingScaleEventData*>(data)->scale);
            // The canvas was cleared with its new size.
            redrawWholeWindow();
            return handled;
        case UIA::kEventWindowSizeLimits:
        case UIA::kEventWindowIdealSize:
            return handled;
        default:
            return handled || WindowingPane::onEvent(id, data);
        }
    }

    // Aligns and collects, then repaints the whole tree and the overlays.
    void redrawWholeWindow()
    {
        update(m_pendingRegion);
        if (!m_pendingRegion.isEmpty())
            T::invalidateRegion(m_pendingRegion);
        m_pendingRegion.clear();
        if (Pane::getSize().x < 1 || Pane::getSize().y < 1)
            return;
        paint(*m_canvas, GP::Region(), kPaintAll);
        if (T::useOffscreenPictureInsteadOfPaintEvent())
            T::updateOffscreenPicture(*m_canvas->getPicture());
    }

    // Paints the pending region into the canvas; kept while the window has no area.
    void performRedraw(bool force)
    {
        if (Pane::getSize().x < 1 || Pane::getSize().y < 1)
            return;
        paint(*m_canvas, m_pendingRegion, kPaintAll);
        m_pendingRegion.clear();
        if (T::useOffscreenPictureInsteadOfPaintEvent() && (T::isVisible() || force))
            T::updateOffscreenPicture(*m_canvas->getPicture());
    }

    Canvas& getCanvas() const { return *m_canvas; }
    GP::Region const& getPendingRegion() const { return m_pendingRegion; }
    bool isTicking() const { return m_eventTimer != nullptr; }

private:
    void onTick()
    {
        executeTimers();
        update(m_pendingRegion);
        if (m_pendingRegion.isEmpty())
            return;
        T::invalidateRegion(m_pendingRegion);
        performRedraw(false);
    }

    void onResized()
    {
        Pane::setSize(T::getSize(true));
        m_canvas->onSize(Pane::getSize());
        redrawWholeWindow();
    }

    void stopTicks()
    {
        if (!m_eventTimer)
            return;
        T::killEventTimer(m_eventTimer);
        m_eventTimer = nullptr;
    }

    UIA::HEventTimer m_eventTimer = nullptr;
    std::unique_ptr<BackgroundDrawingCanvas> m_canvas;
    GP::Region m_pendingRegion;
};

} // namespace ZV::ZWL
