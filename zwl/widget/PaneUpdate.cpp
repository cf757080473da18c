// The pane's tick work: aligning the tree as the marks request, collecting what must be
// repainted, and painting it.

#include "zwl/widget/Pane.h"

#include "zwl/draw/Canvas.h"

namespace ZV::ZWL {

// Aligns the root, again while a pass raised a new align request, at most five passes. What the
// fifth pass requests (align and update alike) is dropped, not kept for the next update.
void Pane::alignRoot(GP::Rect const& area, GP::Region& region, unsigned& flags)
{
    std::shared_ptr<Widget> const root = m_root;
    for (int pass = 1;; ++pass) {
        root->align(*this, area, region);
        flags &= ~unsigned(kFlagAlign);
        if (!m_root)
            return;
        if (pass >= kMaxAlignPasses) {
            // Widgets that keep re-marking each other must not stall the window: what the last
            // pass asks for is dropped; their own invalid aspects stay for a later update.
            m_flags.exchange(0);
            return;
        }
        unsigned const raised = m_flags.exchange(0);
        flags |= raised;
        if (!(raised & kFlagAlign))
            return;
    }
}

void Pane::update(GP::Region& region)
{
    if (!m_root)
        return;
    GP::Rect const area = getOverlayArea();
    unsigned flags = m_flags.exchange(0);
    if (flags & kFlagAlign)
        alignRoot(area, region, flags);
    if ((flags & kFlagUpdate) && m_root) {
        for (std::size_t i = m_overlays.size(); i-- > 0;) {
            if (i >= m_overlays.size())
                continue;
            std::shared_ptr<Widget> const overlay = m_overlays[i];
            overlay->collectInvalidRegions(region);
        }
        std::shared_ptr<Widget> const root = m_root;
        root->collectInvalidRegions(region);
    }
    // Intersecting makes a region of the area; an idle tick (nothing collected) allocates nothing.
    if (!region.isEmpty() && !area.contains(region.getExtents()))
        region.intersect(area);
}

void Pane::forceAlign()
{
    if (!m_root)
        return;
    unsigned flags = m_flags.exchange(0);
    if (flags & kFlagAlign) {
        GP::Region scratch;
        alignRoot({0, 0, 100, 100}, scratch, flags);
    }
    if (m_root)
        m_root->setAlign();
}

void Pane::paint(Canvas& canvas, GP::Region const& region, ePaintMode mode)
{
    if (!m_root)
        return;
    m_backingScaleFactor = canvas.getBackingScaleFactor();
    std::shared_ptr<Widget> const root = m_root;
    if (!region.isEmpty()) {
        paintRegion(mode, region, canvas);
    } else {
        GP::Region whole;
        GP::Point const size = root->getSize();
        if (size.x >= 1 && size.y >= 1)
            whole.addFast({0, 0, size.x, size.y});
        paintRegion(mode, whole, canvas);
    }
    root->postPaintAlign();
}

void Pane::paintRegion(ePaintMode mode, GP::Region const& region, Canvas& canvas)
{
    if (!m_root)
        return;
    std::shared_ptr<Widget> const root = m_root;
    GP::Rect const rootClip = root->getClipRect();
    if (mode != kPaintOverlays && !rootClip.isEmpty()) {
        for (GP::Region::const_intersector parts(region, rootClip, {0, 0}); !parts.done();) {
            GP::Rect const part = parts.next();
            if (!part.isEmpty())
                canvas.setAreaColor(part, 0);
        }
    }
    m_backingScaleFactor = canvas.getBackingScaleFactor();
    if ((mode == kPaintRoot || mode == kPaintAll) && region.testRect(rootClip) != GP::Region::eOutside)
        root->paint(canvas, region);
    if (mode == kPaintOverlays || mode == kPaintAll) {
        for (std::size_t i = 0; i < m_overlays.size(); ++i) {
            std::shared_ptr<Widget> const overlay = m_overlays[i];
            if (region.testRect(overlay->getClipRect()) != GP::Region::eOutside)
                overlay->paint(canvas, region);
        }
    }
}

} // namespace ZV::ZWL
