#pragma once
// A word-wrapped label. Aligned within its inner area by the style's "horizontal-alignment" and
// "vertical-alignment"; with auto resize it takes the height of its lines, otherwise a text
// longer than the label ends its last visible line with "..".

#include "zwl/widgets/MultilineText.h"

#include <cstdint>

namespace ZV::ZWL {

class MultilineLabel : public DETAIL::MultilineText {
public:
    MultilineLabel();
    zv::symbol getClass() const override;

    void setAutoResize(bool on);
    bool getAutoResize() const { return m_autoResize; }
    std::uint32_t getHorizontalAlignment() const { return m_horizontalAlignment; }
    std::uint32_t getVerticalAlignment() const { return m_verticalAlignment; }

    void updateLineBreaks() override;
    void onStyleSheetChanged() override;
    void onPaint(PaintContext& context) override;

private:
    bool m_autoResize = false;
    std::uint32_t m_horizontalAlignment = eAlignLeft;
    std::uint32_t m_verticalAlignment = eAlignTop;
};

} // namespace ZV::ZWL
