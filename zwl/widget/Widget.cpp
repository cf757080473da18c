// The widget tree, geometry and state setters, marks and queries. Alignment and painting are in
// WidgetAlign.cpp and WidgetPaint.cpp, the style in WidgetStyle.cpp.

#include "zwl/widget/Widget.h"

#include "zwl/widget/Pane.h"
#include "zwl/widgets/StackingLayout.h"

#include <algorithm>

namespace ZV::ZWL {

namespace {

// Sizes are never negative and stay within the geometry limit, so that sums of sizes, margins
// and positions cannot overflow.
GP::Point clampExtent(std::int64_t width, std::int64_t height)
{
    // A negative request such as -5 ends as 0, and a value past the geometry limit is limited by
    // clampGeometry rather than wrapped.
    return {std::max(0, Layout::clampGeometry(width)), std::max(0, Layout::clampGeometry(height))};
}

// Each side is clamped on its own; unlike extents, a margin may stay negative.
Margin clampMargin(Margin const& margin)
{
    return {Layout::clampGeometry(margin.left), Layout::clampGeometry(margin.top), Layout::clampGeometry(margin.right),
            Layout::clampGeometry(margin.bottom)};
}

// max(requested, minimum), then a positive maximum below that wins.
std::int32_t clampToLimits(std::int32_t requested, std::int32_t minimum, std::int32_t maximum)
{
    // Examples: requested 10, min 18, max 0 gives 18, since a maximum of 0 means no upper limit;
    // requested 50, min 18, max 40 gives 40; min 18, max 10 gives 10, so the maximum wins even
    // below the minimum.
    std::int32_t value = std::max(requested, minimum);
    if (maximum > 0 && maximum < value)
        value = maximum;
    return value;
}

} // namespace

Widget::Widget() = default;

// ~Widget is in WidgetStyle.cpp: it drops the widget's style caches.

void Widget::onWheel(UIA::MouseWheelEventData const& data)
{
    // An unhandled wheel event climbs parent by parent and stops at the root.
    if (m_parent)
        m_parent->onWheel(data);
}

void Widget::setArrangedWidth(int width) { setSize({width, m_size.y}); }

void Widget::setArrangedHeight(int height) { setSize({m_size.x, height}); }

bool Widget::getOpaqueRegion(GP::Region& region) const
{
    // The result is the opaque region of the children, and true only when it is not empty.
    m_opaqueChildrenRegion.copyTo(region);
    return !region.isEmpty();
}

// ---- tree ----

void Widget::insertChildWidget(std::shared_ptr<Widget> const& child, std::string const& name)
{
    if (!child)
        return;
    // The caller's pointer may be the old parent's own entry, which the move erases.
    std::shared_ptr<Widget> const keep = child;
    prepareInsertedWidget(*keep, name);
    m_children.push_back(keep);
    // Dropping the z-index order makes it rebuild with the new child included.
    m_childrenByZIndex.clear();
}

void Widget::prepareInsertedWidget(Widget& child, std::string const& name)
{
    child.m_id = zv::symbol(name);
    // Detaching from the old parent must come before the new m_parent is set: eraseChild clears
    // m_parent and sets the pane to null. Inserting into the same parent therefore moves the child
    // to the end.
    if (child.m_parent)
        child.m_parent->eraseChild(child);
    child.m_parent = this;
    child.setPane(m_pane);
    // The cached candidates of the child's subtree were chosen for its old ancestors.
    child.dropSubtreeCacheEntries();
    child.setStyleSheetChanged();
    dropOwnCacheEntries();
    // The parent is marked so its layout places the new child.
    setAlign();
}

void Widget::eraseChild(Children::const_iterator it)
{
    // A child that is not found gives the end iterator, and nothing happens.
    if (it == m_children.cend())
        return;
    // The copy keeps the child alive through the pane calls below, after the list has dropped it.
    std::shared_ptr<Widget> const child = *it;
    m_children.erase(it);
    m_childrenByZIndex.clear();
    // This sends onShow(false) and the pane's removal notice for the whole subtree, when it was in
    // a pane.
    child->setPane(nullptr);
    child->m_parent = nullptr;
    setAlign();
    // child is released last, when it goes out of scope.
}

void Widget::eraseChild(Widget const& child)
{
    auto const it = std::find_if(m_children.cbegin(), m_children.cend(),
                                 [&child](std::shared_ptr<Widget> const& c) { return c.get() == &child; });
    eraseChild(it);
}

void Widget::clearChildren()
{
    for (auto const& child : m_children) {
        child->setPane(nullptr);
        child->m_parent = nullptr;
    }
    // The children are released only when `released` leaves scope, after m_children is already
    // empty and the parent is marked.
    Children released;
    released.swap(m_children);
    m_childrenByZIndex.clear();
    setAlign();
}

void Widget::setPane(Pane* pane)
{
    // Descendants are handled before this widget, each held by a copy while it runs; the size is
    // read again on every step.
    for (std::size_t i = 0; i < m_children.size(); ++i) {
        std::shared_ptr<Widget> const child = m_children[i];
        child->setPane(pane);
    }
    // Only leaving a real pane notifies. Setting the same pane again, or attaching from none,
    // sends nothing.
    if (pane != m_pane && m_pane) {
        onShow(false);
        m_pane->onWidgetRemoved(*this);
    }
    m_pane = pane;
    // Activation is cleared on every call, even when the pane is unchanged.
    m_flags &= ~std::uint64_t(kFlagActivated);
}

void Widget::paneDestroyed()
{
    // Unlike setPane, this only forgets the pane and never calls back into it.
    m_pane = nullptr;
    for (auto const& child : m_children)
        child->paneDestroyed();
}

Widget& Widget::getRootWidget()
{
    Widget* widget = this;
    while (widget->m_parent)
        widget = widget->m_parent;
    return *widget;
}

bool Widget::isSelfOrDescendantOf(Widget const& ancestor) const
{
    for (Widget const* widget = this; widget; widget = widget->m_parent)
        if (widget == &ancestor)
            return true;
    return false;
}

// ---- geometry and state ----

void Widget::setSize(GP::Point requested)
{
    // Example: request {5, 200} with min {18, 18} and max {0, 100} gives {18, 100}.
    GP::Point const size = clampExtent(clampToLimits(requested.x, m_minSize.x, m_maxSize.x),
                                       clampToLimits(requested.y, m_minSize.y, m_maxSize.y));
    if (size == m_size)
        return;
    GP::Point const oldSize = m_size;
    m_size = size;
    // An aligned widget leaves its place to the parent's layout, so both are marked for alignment.
    if (!isNoAlign()) {
        setParentAlign();
        return;
    }
    // A widget that is not aligned is not placed again by its parent, so its old rectangle must be
    // repainted there.
    if (m_parent)
        invalidateOldPlaceInParent(oldSize);
    setAlign();
}

void Widget::setPos(GP::Point requested)
{
    GP::Point const position{Layout::clampGeometry(requested.x), Layout::clampGeometry(requested.y)};
    if (position == m_position)
        return;
    // The old place is invalidated whether or not the widget is aligned.
    if (m_parent)
        invalidateOldPlaceInParent(m_size);
    m_position = position;
    setAlign();
}

void Widget::invalidateOldPlaceInParent(GP::Point oldSize)
{
    // The absolute positions are the ones from the last alignment, so this is where the widget was
    // last drawn. Example: parent at (0, 0) and widget at (10, 10), size 50 by 50, give (10, 10,
    // 60, 60).
    GP::Point const topLeft{m_absolutePosition.x - m_parent->m_absolutePosition.x,
                            m_absolutePosition.y - m_parent->m_absolutePosition.y};
    GP::Rect const old{topLeft.x, topLeft.y, topLeft.x + oldSize.x, topLeft.y + oldSize.y};
    if (!old.isEmpty())
        m_parent->m_invalidRegion.addFast(old);
    // The request lets the next update collect the parent's own region even when no aspect is set.
    if (m_parent->m_pane)
        m_parent->m_pane->requestUpdate();
}

void Widget::setMargin(Margin const& margin)
{
    Margin const clamped = clampMargin(margin);
    if (clamped == m_margin)
        return;
    m_margin = clamped;
    // The inner margin only moves this widget's children; the outer margin changes its place, so
    // setOuterMargin marks the parent too.
    setAlign();
}

void Widget::setOuterMargin(Margin const& margin)
{
    Margin const clamped = clampMargin(margin);
    if (clamped == m_outerMargin)
        return;
    m_outerMargin = clamped;
    setParentAlign();
}

void Widget::setMinSize(GP::Point size)
{
    GP::Point const clamped = clampExtent(size.x, size.y);
    if (clamped == m_minSize)
        return;
    m_minSize = clamped;
    // The current size is passed through the new limits again; setSize returns early when nothing
    // changes.
    setSize(m_size);
}

void Widget::setMaxSize(GP::Point size)
{
    GP::Point const clamped = clampExtent(size.x, size.y);
    if (clamped == m_maxSize)
        return;
    m_maxSize = clamped;
    setSize(m_size);
}

void Widget::setActive(bool active)
{
    std::uint64_t const before = m_flags;
    setStateFlags(kFlagActive, active);
    if (m_parent)
        setStateFlags(kFlagParentActive, m_parent->isShown());
    // The parent is aligned again only when a shown bit actually flipped.
    if ((before ^ m_flags) & kFlagsShown)
        setParentAlign();
}

void Widget::setEnabled(bool enabled)
{
    // The wish is compared with the own switch, not with the effective state: a widget disabled
    // while its parent is disabled stays disabled when the parent is enabled again.
    if (hasFlags(kFlagEnabled) == enabled)
        return;
    setStateFlags(kFlagEnabled, enabled);
    setAlign();
}

void Widget::setCanOver(bool canOver)
{
    if (hasFlags(kFlagCanOver) == canOver)
        return;
    setStateFlags(kFlagCanOver, canOver);
    if (!canOver && isOver()) {
        // isOver has already proved m_pane is not null.
        m_pane->setOverWidget(nullptr);
        setInvalid();
    }
}

void Widget::setNoAlign(bool noAlign) { setStateFlags(kFlagNoAlign, noAlign); }

void Widget::setStateFlags(std::uint64_t mask, bool on)
{
    if (on)
        m_flags |= mask;
    else
        m_flags &= ~mask;
}

void Widget::setStyle(GP::CharSequence<char> const& style)
{
    zv::symbol const symbol(style.data(), style.size());
    if (symbol == m_style)
        return;
    m_style = symbol;
    removeFromCache();
}

void Widget::styleDefault(char const* styleName)
{
    if (styleName)
        setStyle(styleName);
    // The first setSize applies the new limits to the current size; the second sets the size to
    // the minimum, limited by any maximum.
    if (m_minSize != GP::Point{18, 18}) {
        m_minSize = {18, 18};
        setSize(m_size);
    }
    setSize(m_minSize);
    setStyleSheetChanged();
    dropOwnCacheEntries();
}

void Widget::setAttribute(zv::symbol name, std::string const& value)
{
    // The restyle is sent only when setAttribute reports true.
    if (m_attributes.setAttribute(name, value))
        setStyleSheetChanged();
}

void Widget::setTimer(int ticks)
{
    // With no pane the ticks wait in m_pendingTimer; with a pane, 0 also clears anything pending.
    ticks = std::max(ticks, 0);
    if (!m_pane) {
        m_pendingTimer = ticks;
        return;
    }
    m_pane->setWidgetTimer(*this, ticks);
    if (ticks == 0)
        m_pendingTimer = 0;
}

void Widget::setFocus()
{
    if (!m_pane)
        return;
    // Clearing the input widget comes before the focus moves.
    m_pane->setInput(nullptr);
    m_pane->changeFocus(*this);
}

// ---- marks ----

void Widget::setInvalid(unsigned aspects)
{
    // An argument of 0 stands for the default aspects.
    if (aspects == 0)
        aspects = s_uDefaultInvalidAspects;
    if (m_pane)
        m_pane->requestUpdate();
    // The bits pile up until the pane collects them.
    m_invalidAspects.fetch_or(aspects);
}

void Widget::setAlign()
{
    if (m_pane)
        m_pane->requestAlign();
    // Aligning also marks the default aspects, so a widget that is aligned is also repainted.
    m_clipDirty.store(true);
    m_invalidAspects.fetch_or(s_uDefaultInvalidAspects);
}

void Widget::setParentAlign()
{
    if (m_parent)
        m_parent->setAlign();
    setAlign();
}

void Widget::setStyleSheetChanged()
{
    // Every descendant is flagged and marked for alignment too.
    m_flags |= kFlagStyleChanged;
    setAlign();
    for (auto const& child : m_children)
        child->setStyleSheetChanged();
}

// ---- queries ----

bool Widget::isOver() const { return m_pane && m_pane->getOverWidget() == this; }

bool Widget::isFocus() const { return m_pane && m_pane->getFocusWidget() == this; }

bool Widget::isInput() const { return m_pane && m_pane->getInputWidget() == this; }

bool Widget::isDown() const
{
    // Both must hold: this widget is the one pressed, and the left button is still down.
    return m_pane && m_pane->getDownWidget() == this && m_pane->getButtonState(UIA::kMouseButtonLeft);
}

// A widget without a pane reports scale 1.
float Widget::getBackingScaleFactor() const { return m_pane ? m_pane->getBackingScaleFactor() : 1.0f; }

} // namespace ZV::ZWL
