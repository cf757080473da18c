#pragma once
// The container widget: stacks its shown children in one direction, gives each the bar's inner
// breadth across it, may stretch one flexible child over the remaining length, and may size
// itself across the direction to its largest child (styleBreadthMax). It paints a styled panel
// behind its children.

#include "zwl/draw/PanelDrawer.h"
#include "zwl/widget/WidgetAlignment.h"
#include "zwl/widgets/WidgetTemplate.h"

#include <cstdint>
#include <functional>

namespace ZV::ZWL {

class Bar : public WidgetTemplate<Bar> {
public:
    using PreAlignFunction = std::function<void(Bar&)>;

    Bar();
    zv::symbol getClass() const override;

    // Sets the direction, installs the bar painter and the style defaults. Returns the bar.
    Bar& style(eWidgetAlignment alignment, char const* styleName);
    // From now on the bar takes the breadth of its largest shown child. Returns the bar.
    Bar& styleBreadthMax();
    // Breadth across the direction = the largest shown child's extent with its outer margins.
    void setBreadthMax();
    // The child at `index` takes the length the others leave; -1 (the default) for none.
    void setFlexibleIndex(std::int32_t index);

    eWidgetAlignment getAlignment() const { return m_alignment; }
    std::int32_t getSpacing() const { return m_spacing; }
    std::int32_t getFlexibleIndex() const { return m_flexibleIndex; }
    PanelDrawer const& getDrawer() const { return m_drawer; }

    void onAlign() override;
    void onStyleSheetChanged() override;

private:
    void resizeFlexibleChild();
    // A style that gives the breadth which the bar computes itself is reported to the sinks.
    void reportBreadthContradiction();

    eWidgetAlignment m_alignment = kWidgetAlignmentTop;
    std::int32_t m_spacing = 0;
    std::int32_t m_flexibleIndex = -1;
    PreAlignFunction m_preAlign;
    PanelDrawer m_drawer;
};

} // namespace ZV::ZWL
