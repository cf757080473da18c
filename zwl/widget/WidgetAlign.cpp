// Alignment of a widget subtree (activation, style, clip rectangles, layout), the collection of
// its invalid regions and the z-ordered list of its children.

#include "zwl/widget/Widget.h"

#include "zwl/widget/Pane.h"
#include "zwl/widgets/StackingLayout.h"

#include <algorithm>

namespace ZV::ZWL {

namespace {

// A rectangle from 64-bit sides, each within the geometry limit.
GP::Rect clampedRect(std::int64_t left, std::int64_t top, std::int64_t right, std::int64_t bottom)
{
    // Each side is computed in 64 bits, so sums of position, size and margin cannot overflow int
    // before Layout::clampGeometry brings them back into the geometry limit.
    return {Layout::clampGeometry(left), Layout::clampGeometry(top), Layout::clampGeometry(right),
            Layout::clampGeometry(bottom)};
}

// The intersection is only taken for rectangles that are both non-empty and meet; every other case
// yields the default empty rectangle.
GP::Rect intersectionOrEmpty(GP::Rect const& a, GP::Rect const& b)
{
    if (a.isEmpty() || b.isEmpty() || !a.meets(b))
        return {};
    return a.intersection(b);
}

} // namespace

// Parents align before their children, so a child reads its parent's absolute position, enabled
// state and clip-changed mark as already updated in this pass.
void Widget::align(Pane& pane, GP::Rect const& parentClip, GP::Region& region)
{
    // An inactive widget is hidden, and its children are not aligned. Hiding happens when it still
    // counts as activated or belongs to another pane; activate(false) also takes over the new pane
    // link and raises the style-changed mark.
    if (!hasFlags(kFlagActive)) {
        if (&pane != m_pane || hasFlags(kFlagActivated)) {
            Widget* focus = m_pane ? m_pane->getFocusWidget() : nullptr;
            // The focus goes to the parent first. activate kills the focus and input only while
            // the focus lies inside this subtree.
            if (m_parent && focus && focus->isSelfOrDescendantOf(*this))
                m_parent->setFocus();
            activate(pane, false, false);
        }
        updateOpaqueChildsRegion();
        return;
    }
    if (!hasFlags(kFlagActivated))
        activate(pane, true, false);
    // The effective enabled state is copied down at every pass, so disabling an ancestor reaches
    // each shown descendant at the next alignment.
    if (m_parent)
        setStateFlags(kFlagParentEnabled, m_parent->isEnabled());
    // The style is read before the clip mark is taken: onStyleSheetChanged sets m_clipDirty, so a
    // style change recomputes the clip in this same pass.
    if (hasFlags(kFlagStyleChanged))
        onStyleSheetChanged();
    recreateChildrenByZIndexCollection();

    // The exchange clears the mark, and a mark raised after it waits for the next pass. Only this
    // widget's own mark adds its old and new clip to the region; when only the parent's clip
    // changed, the parent's clips already cover it.
    bool const dirty = m_clipDirty.exchange(false);
    if (dirty || (m_parent && m_parent->hasFlags(kFlagClipChanged))) {
        updateClipRect(parentClip, region, dirty);
        m_flags |= kFlagClipChanged | kFlagPostPaintPending;
    }
    // A timer from setTimer reaches the pane only here; a value of 0 or less is just dropped.
    if (m_pendingTimer > 0)
        pane.setWidgetTimer(*this, m_pendingTimer);
    m_pendingTimer = 0;
    if (dirty)
        onAlign();

    // The inner area is the rectangle inside the margins, cut to the clip. Example: absolute
    // (10,20), size (100,50), margins 5 give (15,25)-(105,65).
    GP::Rect const inner = intersectionOrEmpty(
        m_clipRect, clampedRect(std::int64_t(m_absolutePosition.x) + m_margin.left,
                                std::int64_t(m_absolutePosition.y) + m_margin.top,
                                std::int64_t(m_absolutePosition.x) + m_size.x - m_margin.right,
                                std::int64_t(m_absolutePosition.y) + m_size.y - m_margin.bottom));
    // A child's alignment may change this widget's children; each one is kept alive for its turn.
    for (std::size_t i = 0; i < m_children.size(); ++i) {
        // The copy keeps the child alive, and the size is re-read each turn, because a child's
        // alignment may change this list.
        std::shared_ptr<Widget> const child = m_children[i];
        child->align(pane, inner, region);
    }
    onChildsAligned();
    // The flag is cleared only after every child has seen it.
    m_flags &= ~std::uint64_t(kFlagClipChanged);
    updateOpaqueChildsRegion();
}

// The return value tells whether the clip changed. Example: parent at absolute x 0 with left
// margin 4, own x 10, gives absolute x 14. A root sits at the origin, and a width or height below
// 1 gives an empty clip.
bool Widget::updateClipRect(GP::Rect const& parentClip, GP::Region& region, bool addToRegion)
{
    if (m_parent) {
        m_absolutePosition = {
            Layout::clampGeometry(std::int64_t(m_parent->m_absolutePosition.x) + m_parent->m_margin.left + m_position.x),
            Layout::clampGeometry(std::int64_t(m_parent->m_absolutePosition.y) + m_parent->m_margin.top + m_position.y)};
    } else {
        m_absolutePosition = {};
    }
    GP::Rect clip;
    if (m_size.x >= 1 && m_size.y >= 1) {
        clip = intersectionOrEmpty(parentClip, clampedRect(m_absolutePosition.x, m_absolutePosition.y,
                                                           std::int64_t(m_absolutePosition.x) + m_size.x,
                                                           std::int64_t(m_absolutePosition.y) + m_size.y));
    }
    if (clip == m_clipRect)
        return false;
    // Both the entered and the left area are repainted.
    if (addToRegion) {
        if (!clip.isEmpty())
            region.addFast(clip);
        if (!m_clipRect.isEmpty())
            region.addFast(m_clipRect);
    }
    m_clipRect = clip;
    return true;
}

void Widget::activate(Pane& pane, bool show, bool fromParent)
{
    // Cached style entries may come from another pane's sheet, so a pane change drops them and
    // re-reads the style.
    if (m_pane != &pane) {
        m_pane = &pane;
        m_flags |= kFlagStyleChanged;
        dropOwnCacheEntries();
    }
    // From a parent, the parent-active bit follows `show` directly. Otherwise it is only refreshed
    // when showing.
    if (fromParent)
        setStateFlags(kFlagParentActive, show);
    else if (show && m_parent)
        setStateFlags(kFlagParentActive, m_parent->isShown());

    // onShow and onCustomProcess run only on a real transition, so repeated calls with the same
    // value are silent.
    if (show != hasFlags(kFlagActivated)) {
        if (!show) {
            Widget* focus = pane.getFocusWidget();
            if (focus && focus->isSelfOrDescendantOf(*this)) {
                pane.setInput(nullptr);
                pane.killFocus();
            }
        }
        setStateFlags(kFlagActivated, show);
        onShow(show);
        onCustomProcess(show);
    }

    // Hiding hides every child. Showing reaches only children whose own switch is on.
    for (std::size_t i = 0; i < m_children.size(); ++i) {
        std::shared_ptr<Widget> const child = m_children[i];
        if (!show)
            child->activate(pane, false, true);
        else if (child->hasFlags(kFlagActive))
            child->activate(pane, true, true);
    }
}

void Widget::collectInvalidRegions(GP::Region& region)
{
    // The aspects are exchanged to 0. Example: kInvalidDefault with aspects 0 falls back to the
    // own invalid region, moved to absolute coordinates. The own region is cleared in every case.
    unsigned const aspects = m_invalidAspects.exchange(0);
    GP::Region scratch;
    int const result = getInvalidRegion(scratch, aspects);
    bool whole = false;
    if (result == kInvalidWhole || (result == kInvalidDefault && aspects != 0)) {
        GP::Rect const rect = clampedRect(m_absolutePosition.x, m_absolutePosition.y,
                                          std::int64_t(m_absolutePosition.x) + m_size.x,
                                          std::int64_t(m_absolutePosition.y) + m_size.y);
        if (!rect.isEmpty())
            region.addFast(rect);
        whole = true;
    } else if (result == kInvalidRegion) {
        scratch.moveBy(m_absolutePosition.x, m_absolutePosition.y);
        GP::Region::add(region, region, scratch);
    } else if (result == kInvalidDefault && !m_invalidRegion.isEmpty()) {
        m_invalidRegion.moveBy(m_absolutePosition.x, m_absolutePosition.y);
        GP::Region::add(region, region, m_invalidRegion);
    }
    m_invalidRegion.clear();

    for (auto const& child : m_children) {
        // A child is skipped only when neither its active nor its activated bit is set.
        if (!(child->m_flags & (kFlagActive | kFlagActivated)))
            continue;
        // After the whole rectangle was added, the children's marks are dropped instead of
        // collected.
        if (whole)
            child->resetInvalidRegions();
        else
            child->collectInvalidRegions(region);
    }
}

void Widget::resetInvalidRegions()
{
    m_invalidAspects.store(0);
    m_invalidRegion.clear();
    for (auto const& child : m_children)
        if (child->m_flags & (kFlagActive | kFlagActivated))
            child->resetInvalidRegions();
}

void Widget::postPaintAlign()
{
    // A hidden widget keeps the pending mark until it is shown.
    if (isShown() && hasFlags(kFlagPostPaintPending)) {
        onPostPaintAlign();
        m_flags &= ~std::uint64_t(kFlagPostPaintPending);
    }
}

void Widget::recreateChildrenByZIndexCollection() const
{
    // Staleness is detected by count only, so a change of order with the same count needs the list
    // cleared, as onStyleSheetChanged does for a new z-index. stable_sort keeps insertion order
    // among equal z-indices.
    if (m_childrenByZIndex.size() == m_children.size())
        return;
    m_childrenByZIndex = m_children;
    std::stable_sort(m_childrenByZIndex.begin(), m_childrenByZIndex.end(),
                     [](std::shared_ptr<Widget> const& a, std::shared_ptr<Widget> const& b) { return a->m_zIndex < b->m_zIndex; });
}

Widget::Children const& Widget::getChildrenByZIndex() const
{
    recreateChildrenByZIndexCollection();
    return m_childrenByZIndex;
}

void Widget::updateOpaqueChildsRegion()
{
    // The union of the children's opaque regions is rebuilt from empty at each call.
    m_opaqueChildrenRegion.clear();
    GP::Region opaque;
    for (auto const& child : m_children)
        if (child->getOpaqueRegion(opaque))
            GP::Region::add(m_opaqueChildrenRegion, m_opaqueChildrenRegion, opaque);
}

} // namespace ZV::ZWL
