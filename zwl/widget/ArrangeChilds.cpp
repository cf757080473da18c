// The stacking layout of a widget's children (bars call it from their onAlign).

#include "zwl/widget/Widget.h"

#include "zwl/widgets/StackingLayout.h"

namespace ZV::ZWL {

namespace {

// Adapter through which Layout::stack reads each child's size and outer margin and writes back its
// position and arranged width or height; every member only forwards to the widget.
struct WidgetAccess {
    static GP::Point size(Widget const& child) { return child.getSize(); }
    static Layout::Sides outerMargin(Widget const& child)
    {
        Margin const& m = child.getOuterMargin();
        return {m.left, m.top, m.right, m.bottom};
    }
    static void setPos(Widget& child, GP::Point position) { child.setPos(position); }
    static void setArrangedWidth(Widget& child, int width) { child.setArrangedWidth(width); }
    static void setArrangedHeight(Widget& child, int height) { child.setArrangedHeight(height); }
};

} // namespace

void Widget::arrangeChilds(eWidgetAlignment alignment, int spacing)
{
    // Hidden children and those marked no-align are left out, so they keep their position and take
    // no room or spacing in the stack.
    Children stacked;
    stacked.reserve(m_children.size());
    for (auto const& child : m_children)
        if (child->isShown() && !child->isNoAlign())
            stacked.push_back(child);
    Layout::stack<WidgetAccess>(alignment, spacing, m_size, {m_margin.left, m_margin.top, m_margin.right, m_margin.bottom},
                                stacked);
}

} // namespace ZV::ZWL
