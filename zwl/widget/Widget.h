#pragma once
// The base of every element of the retained widget tree: a rectangle placed inside its parent's
// inner area, sized between a minimum and a maximum, with margins, children, state flags, a style
// identity (id, style, class, attributes) and the marks that tell its pane what to re-align and
// repaint.
//
// Widgets live in shared pointers only: a widget owns its children, while its parent and pane
// are plain links. Hit testing and focus changes take a shared pointer from shared_from_this, so
// a widget not owned by a shared pointer fails there with std::bad_weak_ptr.
//
// Everything runs on the main thread. Operations only mark (setInvalid, setAlign,
// setStyleSheetChanged); the pane's next update aligns and collects, and paint draws. The marks
// (invalid aspects, clip-dirty flag, the pane's flag word) are atomic so that a mark raised while
// the pane works is seen by its next exchange.

#include "commons/symbol/Symbol.h"
#include "gp/geometry/Point.h"
#include "gp/geometry/Rect.h"
#include "gp/region/Region.h"
#include "gp/string/CharSequence.h"
#include "ui/event/EventData.h"
#include "ui/event/MouseEventData.h"
#include "zwl/widget/AttributesMap.h"
#include "zwl/widget/DragDropEventTarget.h"
#include "zwl/widget/DragDropSource.h"
#include "zwl/widget/Margin.h"
#include "zwl/widget/WidgetAlignment.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace ZV::UIA {
class Font;
}

namespace ZV::ZWL {

class Canvas;
class LazyPicture;
class PaintContext;
class Pane;

class Widget : public DragDropEventTarget, public DragDropSource, public std::enable_shared_from_this<Widget> {
public:
    using Children = std::vector<std::shared_ptr<Widget>>;

    // State bits of getFlags(). A new widget has active, parent active, enabled, parent enabled,
    // paint-before-children and style changed.
    enum eFlags : std::uint64_t {
        kFlagActive = 0x1,            // own show switch
        kFlagActivated = 0x2,         // onShow(true) was delivered
        kFlagParentActive = 0x4,      // the parent is shown
        kFlagEnabled = 0x10,          // own enable switch
        kFlagParentEnabled = 0x20,    // the parent is effectively enabled
        kFlagSelected = 0x40,         // read by the style state "selected"
        kFlagCanOver = 0x80,          // shows a hover state
        kFlagKeyFocus = 0x100,        // can take the key focus
        kFlagOverWhileDown = 0x200,   // becomes the over widget during another widget's drag
        kFlagKeyInput = 0x400,        // can be the input widget
        kFlagNoAlign = 0x800,         // the stacking layout leaves it where it is
        kFlagPaintBefore = 0x2000,    // onPaint before the children
        kFlagPaintAfter = 0x4000,     // onPaint after the children (pass 2)
        kFlagClipChanged = 0x8000,    // clip changed in the running alignment pass
        kFlagStyleChanged = 0x80000,  // styles are re-read at the next alignment
        kFlagPostPaintPending = 0x200000,
    };
    static constexpr std::uint64_t kFlagsShown = kFlagActive | kFlagParentActive;
    static constexpr std::uint64_t kFlagsEnabled = kFlagEnabled | kFlagParentEnabled;

    // getInvalidRegion results.
    enum : int { kInvalidDefault = 0, kInvalidWhole = 1, kInvalidRegion = 2 };

    // ORed into the invalid aspects by every mark that names no aspects.
    static constexpr unsigned s_uDefaultInvalidAspects = 0xFFFFFFFFu;

    Widget();
    ~Widget() override;
    Widget(Widget const&) = delete;
    Widget& operator=(Widget const&) = delete;

    // ---- overridable behaviour ----
    // The class name matched by class selectors ("Label", "Bar", ...).
    virtual zv::symbol getClass() const = 0;
    virtual bool isDormant() const { return false; }
    // Called with the same flag right after onShow.
    virtual void onCustomProcess(bool) {}
    // During alignment, when the clip was dirty (layouts run here).
    virtual void onAlign() {}
    // After a paint that followed a clip change.
    virtual void onPostPaintAlign() {}
    virtual void onShow(bool) {}
    virtual void onPaint(PaintContext&) {}
    // True ends the hit test at this widget with a filtered result (treated as the mouse leaving
    // while no widget is down).
    virtual bool filterMouseEvent(bool /*inside*/, unsigned /*id*/, UIA::MouseEventData const& /*data*/) { return false; }
    // The same for drag requests; a filtered request is answered true without dispatch.
    virtual bool filterDragDropRequestEvent(bool /*inside*/, unsigned /*id*/, UIA::DragDropRequestEventData const& /*data*/)
    {
        return false;
    }
    // Widget-level mouse events (ids of Pane.h); positions local to this widget.
    virtual void onMouse(unsigned /*id*/, UIA::MouseEventData const& /*data*/) {}
    // Passes the wheel to the parent; nothing at a root.
    virtual void onWheel(UIA::MouseWheelEventData const& data);
    // True when the key was handled.
    virtual bool onKey(unsigned /*id*/, UIA::KeyEventData const& /*data*/) { return false; }
    virtual void onTimer() {}
    // The widget stopped or started being the input widget.
    virtual void onInput() {}
    // Re-reads the common style properties; run by align when the style changed.
    virtual void onStyleSheetChanged();
    virtual void onChildsAligned() {}
    // The stacking layout forces the extent across its direction through these.
    virtual void setArrangedWidth(int width);
    virtual void setArrangedHeight(int height);
    // The opaque children region; false when it is empty.
    virtual bool getOpaqueRegion(GP::Region& region) const;
    // kInvalidDefault: the aspects decide; kInvalidWhole: the whole widget; kInvalidRegion: the
    // region filled in (widget-local). Other values add nothing.
    virtual int getInvalidRegion(GP::Region& /*region*/, unsigned /*aspects*/) { return kInvalidDefault; }

    // ---- tree ----
    // Appends the child (moving it from a former parent) and gives it the id `name`.
    void insertChildWidget(std::shared_ptr<Widget> const& child, std::string const& name);
    void eraseChild(Children::const_iterator it);
    // Erases the child when it is one of this widget's children.
    void eraseChild(Widget const& child);
    void clearChildren();
    // Sets the pane of the whole subtree; leaving a pane hides the widget and tells the pane.
    void setPane(Pane* pane);
    // Forgets the pane in the whole subtree without any notification (the pane is going away).
    void paneDestroyed();

    Widget* getParent() const { return m_parent; }
    Children const& getChildren() const { return m_children; }
    Pane* getPane() const { return m_pane; }
    zv::symbol getId() const { return m_id; }
    // The root of this widget's tree (the widget itself without a parent).
    Widget& getRootWidget();
    // This widget or one of its ancestors is `ancestor`.
    bool isSelfOrDescendantOf(Widget const& ancestor) const;

    // ---- geometry and state ----
    // Clamped to the minimum and maximum (a maximum of 0 never limits; the maximum wins over the
    // minimum).
    void setSize(GP::Point size);
    void setPos(GP::Point position);
    void setMargin(Margin const& margin);
    void setOuterMargin(Margin const& margin);
    // Set the minimum or maximum and re-clamp the size.
    void setMinSize(GP::Point size);
    void setMaxSize(GP::Point size);
    void setActive(bool active);
    void setEnabled(bool enabled);
    void setCanOver(bool canOver);
    void setNoAlign(bool noAlign);
    bool isNoAlign() const { return (m_flags & kFlagNoAlign) != 0; }
    void setStyle(GP::CharSequence<char> const& style);
    // Optional style name; minimum size (18, 18); style re-read at the next alignment.
    void styleDefault(char const* styleName);
    void setAttribute(zv::symbol name, std::string const& value);
    std::string const* getAttribute(zv::symbol name) const { return m_attributes.getAttribute(name); }
    AttributesMap const& getAttributes() const { return m_attributes; }
    // One-shot widget timer in window ticks; 0 stops it.
    void setTimer(int ticks);
    // Makes this widget (or its nearest key-focus ancestor) the focus widget.
    void setFocus();

    GP::Point getPos() const { return m_position; }
    GP::Point getAbsolutePos() const { return m_absolutePosition; }
    GP::Point getSize() const { return m_size; }
    GP::Point getMinSize() const { return m_minSize; }
    GP::Point getMaxSize() const { return m_maxSize; }
    Margin const& getMargin() const { return m_margin; }
    Margin const& getOuterMargin() const { return m_outerMargin; }
    GP::Rect const& getClipRect() const { return m_clipRect; }
    std::int32_t getZIndex() const { return m_zIndex; }
    zv::symbol getStyle() const { return m_style; }
    std::uint64_t getFlags() const { return m_flags; }
    bool hasFlags(std::uint64_t mask) const { return (m_flags & mask) == mask; }
    bool isActive() const { return hasFlags(kFlagActive); }
    bool isShown() const { return hasFlags(kFlagsShown); }
    // Effectively enabled: the own switch and every ancestor's.
    bool isEnabled() const { return hasFlags(kFlagsEnabled); }
    bool isSelected() const { return hasFlags(kFlagSelected); }

    // ---- marks ----
    void setInvalid(unsigned aspects = 0);
    void setAlign();
    void setParentAlign();
    // Style re-read for the whole subtree.
    void setStyleSheetChanged();
    unsigned getInvalidAspects() const { return m_invalidAspects.load(); }
    bool isClipDirty() const { return m_clipDirty.load(); }
    // Parts to repaint, widget-local, collected when no aspect is set: a subclass adds
    // rectangles here and then asks the pane for an update (Pane::requestUpdate).
    GP::Region& getOwnInvalidRegion() { return m_invalidRegion; }

    // ---- queries ----
    bool isOver() const;
    bool isFocus() const;
    bool isInput() const;
    // The pane's down widget while the left button is held.
    bool isDown() const;
    float getBackingScaleFactor() const;

    // ---- style ----
    // The value of the named property for this widget now. Without a pane, or when the property
    // is missing or of another type, the default (found false). The word "no" gives the type's
    // empty value (found true). Defined for unsigned, int, bool, std::string, UIA::Font const*
    // and LazyPicture.
    template <typename T>
    T getStyleProperty(zv::symbol name, T const& defaultValue, bool* found = nullptr) const;
    template <typename T>
    T getStyleProperty(std::string const& name, T const& defaultValue, bool* found = nullptr) const
    {
        return getStyleProperty<T>(zv::symbol(name), defaultValue, found);
    }
    // "font", else the library's default font.
    UIA::Font const* getFontProperty() const;
    // Every sheet in force drops the cached properties of this widget and its descendants.
    void removeFromCache() const;

    // ---- layout (stacking, used by bars) ----
    // Stacks the shown, aligned children in the direction inside the inner area (the arithmetic
    // is Layout::stack of zwl/widgets/StackingLayout.h).
    void arrangeChilds(eWidgetAlignment alignment, int spacing);

    // ---- alignment and painting, driven by the pane ----
    void align(Pane& pane, GP::Rect const& parentClip, GP::Region& region);
    bool updateClipRect(GP::Rect const& parentClip, GP::Region& region, bool addToRegion);
    void collectInvalidRegions(GP::Region& region);
    void resetInvalidRegions();
    void paint(Canvas& canvas, GP::Region const& region);
    void postPaintAlign();
    void activate(Pane& pane, bool show, bool fromParent);
    void recreateChildrenByZIndexCollection() const;
    Children const& getChildrenByZIndex() const;
    void updateOpaqueChildsRegion();

protected:
    // For classes that take keys, the focus or the over-while-down role: bits 0x40, 0x100, 0x200
    // and 0x400 have no setter of their own.
    void setStateFlags(std::uint64_t mask, bool on);

private:
    friend class Pane;

    void prepareInsertedWidget(Widget& child, std::string const& name);
    // Adds the rectangle this widget had (at its last absolute position, with the size given) to
    // its parent's invalid region and asks for an update.
    void invalidateOldPlaceInParent(GP::Point oldSize);
    // Every sheet of the manager drops its cached candidates of this widget, or of the whole
    // subtree.
    void dropOwnCacheEntries() const;
    void dropSubtreeCacheEntries() const;
    // The inner margin or the outer margin from the style, starting from `current`.
    Margin styledMargin(int type, Margin const& current) const;
    void styleFromPicture();

    zv::symbol m_id;
    Widget* m_parent = nullptr;
    Children m_children;
    Pane* m_pane = nullptr;
    GP::Point m_position;
    GP::Point m_absolutePosition;
    std::int32_t m_zIndex = 0;
    mutable Children m_childrenByZIndex;
    GP::Point m_size;
    GP::Point m_minSize;
    GP::Point m_maxSize;
    Margin m_margin;
    Margin m_outerMargin;
    GP::Rect m_clipRect;
    zv::symbol m_style;
    AttributesMap m_attributes;
    std::int32_t m_pendingTimer = 0;
    std::uint64_t m_flags = kFlagActive | kFlagParentActive | kFlagEnabled | kFlagParentEnabled | kFlagPaintBefore
        | kFlagStyleChanged;
    std::atomic<unsigned> m_invalidAspects{0};
    std::atomic<bool> m_clipDirty{false};
    GP::Region m_invalidRegion;
    GP::Region m_opaqueChildrenRegion;
};

template <>
unsigned Widget::getStyleProperty<unsigned>(zv::symbol, unsigned const&, bool*) const;
template <>
int Widget::getStyleProperty<int>(zv::symbol, int const&, bool*) const;
template <>
bool Widget::getStyleProperty<bool>(zv::symbol, bool const&, bool*) const;
template <>
std::string Widget::getStyleProperty<std::string>(zv::symbol, std::string const&, bool*) const;
template <>
UIA::Font const* Widget::getStyleProperty<UIA::Font const*>(zv::symbol, UIA::Font const* const&, bool*) const;
template <>
LazyPicture Widget::getStyleProperty<LazyPicture>(zv::symbol, LazyPicture const&, bool*) const;

} // namespace ZV::ZWL
