#pragma once
// A pane binds one widget tree to a window. It holds the root and the overlay widgets (hit
// first, painted last), finds the widget under the mouse, tracks the over widget and the down
// widget that holds the pressed buttons, routes keys to the input and focus widgets, runs the
// widgets' one-shot timers on the window's tick, aligns the tree lazily, collects the invalid
// regions and paints them. A pane is not a widget; the window services (cursor, clipboard, text
// input, coordinates) do nothing here and reach a real window in WindowingPane.
//
// Main thread only; the flag word is changed only by atomic exchange and OR.
//
// Widget-level mouse ids (the id of Widget::onMouse), b an eMouseButton value, i the index of a
// held button's state:
//   1002 move, 1004 enter, 1005 leave (MouseEventData, position local to the receiver)
//   1006 relative move (the window's payload unchanged)
//   100001 + b press, 100019 + b double click (MouseButtonEventData as pressed)
//   100007 + i release, 100013 + i click (MouseButtonEventData, state up)
//   100025 + i drag (MouseEventData)
// Each is first offered to the widget's drag source and reaches onMouse only when that declines.

#include "gp/geometry/Point.h"
#include "gp/geometry/Rect.h"
#include "gp/region/Region.h"
#include "ui/event/EventData.h"
#include "ui/event/MouseEventData.h"
#include "zwl/signal/Signal.h"
#include "zwl/widget/Widget.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace ZV::UIA {
class TextInputBase;
class WindowBase;
} // namespace ZV::UIA

namespace ZV::ZWL {

class Canvas;
class ManagerContainer;
class StyleSheet;

// The standard cursors by number (0 to 16), as the window's cursor manager lists them.
enum eStdCursor : int {};

namespace MouseActionTest {
// Stands for no mouse position.
inline constexpr GP::Point sc_ptInvalid{-1, -1};
}

inline constexpr unsigned kWidgetMousePress = 100001;       // + button
inline constexpr unsigned kWidgetMouseRelease = 100007;     // + state index
inline constexpr unsigned kWidgetMouseClick = 100013;       // + state index
inline constexpr unsigned kWidgetMouseDoubleClick = 100019; // + button
inline constexpr unsigned kWidgetMouseDrag = 100025;        // + state index

class Pane {
public:
    // What paint draws: 0 clear only, 1 root, 2 overlays over what is there, 3 root and overlays.
    enum ePaintMode : int { kPaintClear = 0, kPaintRoot = 1, kPaintOverlays = 2, kPaintAll = 3 };
    // Bits of the flag word.
    enum : unsigned { kFlagUpdate = 1, kFlagAlign = 2 };
    static constexpr int kMaxAlignPasses = 5;

    // (filtered, widget) of a hit test.
    using HitResult = std::pair<bool, std::shared_ptr<Widget>>;
    // Called with true when the first overlay comes, with false when the last goes.
    using OverlaySignal = nod::signal_type<nod::multithread_policy, void(bool)>;

    Pane();
    virtual ~Pane();
    Pane(Pane const&) = delete;
    Pane& operator=(Pane const&) = delete;

    // ---- window services (nothing here; WindowingPane forwards them) ----
    virtual GP::Rect getOverlayArea() const;
    virtual void invalidateOverlayArea();
    virtual void setCursor(eStdCursor cursor);
    virtual void setCursorPos(GP::Point const& point);
    virtual void setCursor(void* nativeCursor);
    virtual void resetCursor();
    virtual GP::Point translateToScreen(GP::Point const& point);
    virtual GP::Point translateToWindow(GP::Point const& point);
    virtual void forceAlign();
    virtual UIA::WindowBase* getWindow();
    virtual void startRelativeMouseMove();
    virtual void stopRelativeMouseMove();
    virtual std::string getTextFromClipboard();
    virtual void copyToClipboard(std::string const& text);
    virtual void textInputStart(UIA::TextInputBase* client);
    virtual void textInputEnd();
    virtual void textInputResetMarkedRange();
    virtual void openFileDialog(bool save, std::string const& caption, std::string const& initialPath,
                                std::function<void(std::string const&)> chosen);
    virtual void addOverlayWidget(std::shared_ptr<Widget> const& widget);
    virtual void removeOverlayWidget(Widget& widget);
    // Keys: the input chain, then the focus chain; true when a widget took the key.
    virtual bool onKey(UIA::u32 id, UIA::KeyEventData const& data);
    // 1000 to 1099 to onMouse, 1100 to 1199 to onKey; false otherwise.
    virtual bool onEvent(UIA::u32 id, UIA::EventData* data);
    virtual void setModalKeyInput(bool on);
    virtual void setKeyFocus();
    virtual void killFocus();

    // ---- tree ----
    void setRoot(std::shared_ptr<Widget> root, std::string const& name);
    std::shared_ptr<Widget> const& getRoot() const { return m_root; }
    std::vector<std::shared_ptr<Widget>> const& getOverlays() const { return m_overlays; }
    void eraseAllOverlayWidgets();
    void setSize(GP::Point size);
    GP::Point getSize() const { return m_size; }
    OverlaySignal& getOverlaySignal() { return m_overlaySignal; }

    // ---- style ----
    // The pane's own sheet, else the default sheet of the style-sheet manager.
    StyleSheet* getStyleSheet() const;
    void setStyleSheet(StyleSheet* sheet);
    static ManagerContainer* getManagerContainer();
    // One of the five common intervals in ticks {5, 1, 5, 10, 5}: 0 is the repeat delay, 1 the
    // repeat period.
    std::int32_t getCommonTimeInterval(int index) const;
    float getBackingScaleFactor() const { return m_backingScaleFactor; }

    // ---- input state ----
    Widget* getOverWidget() const { return m_over; }
    Widget* getEnteredWidget() const { return m_entered; }
    Widget* getDownWidget() const { return m_down; }
    Widget* getFocusWidget() const { return m_focus; }
    Widget* getPreviousFocusWidget() const { return m_previousFocus; }
    Widget* getInputWidget() const { return m_input; }
    bool getButtonState(int index) const { return index >= 0 && index < 5 && m_buttonStates[index]; }
    GP::Point getLastMousePosition() const { return m_lastMousePosition; }
    double getWheelRemainder(int axis) const { return m_wheelRemainders[axis & 1]; }
    bool getFocusKeys() const { return m_focusKeys; }
    void setFocusKeys(bool on) { m_focusKeys = on; }

    // Mouse routing of the window's mouse events (1000 to 1006); false only without a root.
    bool onMouse(UIA::u32 id, UIA::EventData* data);
    HitResult filterMouseEventAndLocateTarget(unsigned id, UIA::MouseEventData const& data);
    HitResult filterDragDropRequestEventAndLocateTarget(unsigned id, UIA::DragDropRequestEventData const& data);
    void setOver(std::shared_ptr<Widget> const& widget);
    void setDown(std::shared_ptr<Widget> const& widget);
    // Forgets the over and the down widget, marking them (a system drag starts).
    void resetOverAndDown();
    // The window went inactive: a held button is released on its widget (no click), then the
    // over and down widgets are forgotten.
    void cancelMouseCapture();
    void setInput(std::shared_ptr<Widget> const& widget);
    // The focus change for a widget (its nearest key-focus ancestor takes the focus).
    void changeFocus(Widget& widget);
    // A widget leaves the pane: every reference to it goes.
    void onWidgetRemoved(Widget& widget);

    // ---- timers ----
    void setWidgetTimer(Widget& widget, int ticks);
    // Remaining ticks of the widget's timer, -1 without an entry.
    int getWidgetTimer(Widget const& widget) const;
    // Once per window tick.
    void executeTimers();

    // ---- alignment, invalidation, painting ----
    // Aligns as requested (at most five passes) and adds what must be repainted to region (pane
    // coordinates).
    void update(GP::Region& region);
    // Asks the next update to collect the invalid regions.
    void requestUpdate() { m_flags.fetch_or(kFlagUpdate); }
    // Asks the next update to align and collect.
    void requestAlign() { m_flags.exchange(kFlagUpdate | kFlagAlign); }
    unsigned getFlags() const { return m_flags.load(); }
    // Paints the region (the whole root when it is empty), then the post-paint step.
    void paint(Canvas& canvas, GP::Region const& region, ePaintMode mode);
    void paintRegion(ePaintMode mode, GP::Region const& region, Canvas& canvas);

protected:
    // The focus widget is forgotten, with no successor: the window gave up the key focus.
    void clearFocus() { m_focus = nullptr; }
    // A drag request's position stands for the mouse position while a drag passes over.
    void setLastMousePosition(GP::Point position) { m_lastMousePosition = position; }

private:
    friend class Widget;

    // Hit testing with a widget filter (filterMouseEvent or filterDragDropRequestEvent).
    template <typename Filter>
    HitResult locateTarget(GP::Point const& point, Filter const& filter);
    template <typename Filter>
    static bool tryHit(Widget& widget, GP::Point const& point, Filter const& filter, HitResult& result);
    void checkMouseLeaveEnter(Widget* target, GP::Point const& position, UIA::u32 modifiers);
    void onMouseButtonPressedEvent(UIA::MouseButtonEventData const& data, std::shared_ptr<Widget> const& target,
                                   GP::Point const& local);
    void onMouseButtonReleasedEvent(std::shared_ptr<Widget> const& target, UIA::MouseButtonEventData const& data);
    void onMouseDrag(std::shared_ptr<Widget> const& target, UIA::MouseEventData const& data);
    void onMouseWheel(std::shared_ptr<Widget> const& target, UIA::MouseWheelEventData const& data);
    // Offers a widget-level event to the widget's drag source, then to onMouse.
    void dispatchMouse(Widget& widget, unsigned id, UIA::MouseEventData& data);
    void setOverWidget(Widget* widget);
    void setDownWidget(Widget* widget);
    int lowestButtonState() const;
    void clearButtonStates();
    void alignRoot(GP::Rect const& area, GP::Region& region, unsigned& flags);
    // A shared pointer keeping a widget of the tree alive for a dispatch.
    static std::shared_ptr<Widget> keepAlive(Widget* widget);

    GP::Point m_size;
    StyleSheet* m_ownStyleSheet = nullptr;
    std::shared_ptr<Widget> m_root;
    std::vector<std::shared_ptr<Widget>> m_overlays;
    Widget* m_over = nullptr;
    Widget* m_entered = nullptr;
    Widget* m_down = nullptr;
    bool m_doubleClickSeen = false;
    Widget* m_focus = nullptr;
    Widget* m_previousFocus = nullptr;
    Widget* m_input = nullptr;
    bool m_focusKeys = true;
    std::atomic<unsigned> m_flags{0};
    std::array<bool, 5> m_buttonStates{};
    GP::Point m_lastMousePosition;
    std::array<double, 2> m_wheelRemainders{};
    std::map<Widget*, std::int32_t> m_timers;
    std::int32_t m_timerDispatchDepth = 0;
    OverlaySignal m_overlaySignal;
    float m_backingScaleFactor = 1.0f;
    std::array<std::int32_t, 5> m_commonTimeIntervals{5, 1, 5, 10, 5};
};

} // namespace ZV::ZWL
