/*
 * Lays out a bar's children in one direction of m_alignment. onAlign runs in a fixed order: the
 * optional pre-align step that sizes the bar across its direction to its largest shown child, then
 * the stretching of the flexible child over the length the others leave, then arrangeChilds with
 * m_spacing, so each step sees the sizes the one before it set. style picks the direction, panel
 * painter and style defaults; styleBreadthMax installs the breadth step. A stylesheet change
 * refreshes m_spacing and, when the breadth step is installed, reports a sheet that also gives
 * that breadth.
 */
#include "zwl/widgets/Bar.h"

#include "zwl/style/PropertyNames.h"
#include "zwl/style/StyleSheet.h"
#include "zwl/style/StyleSheetErrorsLogSource.h"
#include "zwl/widget/Pane.h"
#include "zwl/widgets/StackingLayout.h"

#include <fmt/format.h>

#include <algorithm>
#include <memory>

namespace ZV::ZWL {

namespace {

// A child counts toward the flexible child's remaining length only if it is shown and not
// no-align; setBreadthMax checks isShown only, so no-align children still count toward the
// breadth.
bool takesPart(Widget const& child) { return child.isShown() && !child.isNoAlign(); }

} // namespace

Bar::Bar() = default;

zv::symbol Bar::getClass() const
{
    // Built once on first use and shared by every Bar.
    static zv::symbol const s_class("Bar");
    return s_class;
}

Bar& Bar::style(eWidgetAlignment alignment, char const* styleName)
{
    // setAlign is called only when the direction really changes.
    if (alignment != m_alignment) {
        m_alignment = alignment;
        setAlign();
    }
    // The painter draws the styled background panel and then the dye mask over the bar's own area,
    // from (0, 0) to its size.
    setPainter([](Bar const& bar, PaintContext& context) {
        GP::Rect const panel{0, 0, bar.getSize().x, bar.getSize().y};
        bar.getDrawer().drawPanelRect(bar, panel, eRoleBackground, context);
        bar.getDrawer().drawDyeMask(bar, panel, context);
    });
    setInvalid(0);
    styleDefault(styleName);
    return *this;
}

Bar& Bar::styleBreadthMax()
{
    // Setting m_preAlign also makes onStyleSheetChanged check the sheet for a breadth that
    // contradicts this one.
    m_preAlign = [](Bar& bar) { bar.setBreadthMax(); };
    setChildrenAlignedFunction([](Bar& bar) { bar.setBreadthMax(); });
    setAlign();
    return *this;
}

void Bar::setBreadthMax()
{
    // For a horizontal bar the breadth is the height. Sums are taken in 64 bits so sizes and
    // margins near the int limits do not overflow, and clampGeometry brings the result back into
    // range. Example: a child 30 high with outer margins 1 and 2, plus bar margins 3 and 3, gives
    // 33 + 6 = 39.
    bool const horizontal = isHorizontalAlignment(m_alignment);
    std::int64_t breadth = 0;
    for (auto const& child : getChildren()) {
        if (!child->isShown())
            continue;
        Margin const& outer = child->getOuterMargin();
        std::int64_t const extent = horizontal ? std::int64_t(child->getSize().y) + outer.top + outer.bottom
                                               : std::int64_t(child->getSize().x) + outer.left + outer.right;
        breadth = std::max(breadth, extent);
    }
    Margin const& margin = getMargin();
    if (horizontal)
        setSize({getSize().x, Layout::clampGeometry(breadth + margin.top + margin.bottom)});
    else
        setSize({Layout::clampGeometry(breadth + margin.left + margin.right), getSize().y});
}

void Bar::setFlexibleIndex(std::int32_t index)
{
    // An unchanged index returns before setAlign, so repeating the call causes no new alignment.
    if (index == m_flexibleIndex)
        return;
    m_flexibleIndex = index;
    setAlign();
}

void Bar::onAlign()
{
    // The breadth is set first, so the flexible resize and the arrangement below use the bar's new
    // size.
    if (m_preAlign)
        m_preAlign(*this);
    resizeFlexibleChild();
    arrangeChilds(m_alignment, m_spacing);
}

void Bar::resizeFlexibleChild()
{
    Children const& children = getChildren();
    // Negative indexes, including the default -1, and indexes past the last child leave every
    // child as it is.
    if (m_flexibleIndex < 0 || static_cast<std::size_t>(m_flexibleIndex) >= children.size())
        return;
    std::shared_ptr<Widget> const flexible = children[static_cast<std::size_t>(m_flexibleIndex)];
    bool const horizontal = m_alignment == kWidgetAlignmentLeft || m_alignment == kWidgetAlignmentRight;
    bool const vertical = m_alignment == kWidgetAlignmentTop || m_alignment == kWidgetAlignmentBottom;
    // Any alignment other than the four directions has no length to share, so nothing is resized.
    if (!horizontal && !vertical)
        return;
    // Each other participating child adds its length, its outer margins and one spacing. Example:
    // lengths 30 and 40 with spacing 4 sum to 78; a 200-wide bar with margins 5 and a flexible
    // child with outer margins 2 and 3 then yields 200 - 10 - 78 - 5 = 107.
    std::int64_t others = 0;
    for (auto const& child : children) {
        if (child == flexible || !takesPart(*child))
            continue;
        Margin const& outer = child->getOuterMargin();
        others += horizontal ? std::int64_t(child->getSize().x) + outer.right + outer.left + m_spacing
                             : std::int64_t(child->getSize().y) + outer.bottom + outer.top + m_spacing;
    }
    Margin const& margin = getMargin();
    Margin const& outer = flexible->getOuterMargin();
    if (horizontal)
        flexible->setSize({Layout::flexibleLength(getSize().x, margin.left, margin.right, others, outer.left, outer.right),
                           flexible->getSize().y});
    else
        flexible->setSize({flexible->getSize().x,
                           Layout::flexibleLength(getSize().y, margin.top, margin.bottom, others, outer.top, outer.bottom)});
}

void Bar::onStyleSheetChanged()
{
    // The current spacing is the fallback, so a sheet without spacing keeps the previous value; it
    // is read before the base handler runs.
    m_spacing = getStyleProperty<int>(properties::spacing, m_spacing);
    Widget::onStyleSheetChanged();
    if (m_preAlign)
        reportBreadthContradiction();
}

void Bar::reportBreadthContradiction()
{
    // The breadth property is height for a horizontal bar and width for a vertical one.
    zv::symbol const breadth = isHorizontalAlignment(m_alignment) ? properties::height : properties::width;
    bool given = false;
    // Only whether the sheet gives the value matters; the value read is dropped.
    getStyleProperty<int>(breadth, 0, &given);
    Pane* pane = getPane();
    StyleSheet* sheet = pane ? pane->getStyleSheet() : nullptr;
    // Nothing is reported when the breadth is not given or the bar has no pane with a stylesheet.
    if (!given || !sheet)
        return;
    StyleSheet::tRuleRefs const rules = sheet->collectPropertyRules(*this, breadth);
    if (rules.empty())
        return;
    // The location reported, as source:line, is that of the first rule the sheet returns for the
    // property.
    Selector const& first = rules.front()->first;
    std::string const where = fmt::format("{0}:{1}", first.getSource().string(), first.getLine());
    StyleSheetErrorsLogSource::log(fmt::format(
        "Layout contradiction - {0} of Bar {1} is given at line {2} of the stylesheet but also computed automatically by styleBreadthXXX!!!",
        breadth.string(), getId().string(), where));
}

} // namespace ZV::ZWL
