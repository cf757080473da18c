// Painting a widget subtree into the canvas, within the region being repainted.

#include "zwl/widget/Widget.h"

#include "zwl/draw/Canvas.h"
#include "zwl/draw/PaintContext.h"

namespace ZV::ZWL {

void Widget::paint(Canvas& canvas, GP::Region const& region)
{
    if (m_clipRect.isEmpty() || !isShown())
        return;
    PaintContext context(canvas, region, m_clipRect);
    // The widget draws in its own coordinates.
    auto const paintPass = [&](PaintContext::ePass pass) {
        context.setPass(pass);
        canvas.setOrigin(m_absolutePosition);
        onPaint(context);
        canvas.resetClip();
        canvas.resetOrigin();
    };
    if (hasFlags(kFlagPaintBefore))
        paintPass(PaintContext::ePassBeforeChildren);
    recreateChildrenByZIndexCollection();
    // Walked by index, each child held for its turn: a painter that changes the tree (it should
    // not) ends the walk instead of invalidating it.
    for (std::size_t i = 0; i < m_childrenByZIndex.size(); ++i) {
        std::shared_ptr<Widget> const child = m_childrenByZIndex[i];
        if (region.testRect(child->m_clipRect) != GP::Region::eOutside)
            child->paint(canvas, region);
    }
    if (hasFlags(kFlagPaintAfter))
        paintPass(PaintContext::ePassAfterChildren);
}

} // namespace ZV::ZWL
