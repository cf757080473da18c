/*
 * Measures a text for TextPanel's auto size. Along the lines it takes the font's multiline string
 * width; across them it takes the character height times the line count, where n line feeds make n
 * + 1 lines. The device pixels are divided by the backing scale, and the margins of the asked axis
 * are added before clamping to the geometry limit.
 */
#include "zwl/widgets/TextPanel.h"

#include "ui/font/Font.h"
#include "zwl/widgets/StackingLayout.h"

#include <algorithm>
#include <cmath>

namespace ZV::ZWL::DETAIL {

int textExtent(Widget const& widget, std::string const& text, bool height, eTextRotation rotation)
{
    float const scale = widget.getBackingScaleFactor();
    std::int64_t device = 0;
    if (UIA::Font const* font = widget.getFontProperty()) {
        font->setBackingScaleFactor(scale);
        // A turned text swaps the axes, so its height is measured along the lines.
        bool const lineDirection = rotation == eTextHorizontal ? !height : height;
        if (lineDirection)
            device = font->getStringWidthMultiline(text);
        else
            device = std::int64_t(font->getCharHeight()) * (std::count(text.begin(), text.end(), '\n') + 1);
    }
    Margin const& margin = widget.getMargin();
    std::int64_t const margins = height ? std::int64_t(margin.top) + margin.bottom : std::int64_t(margin.left) + margin.right;
    return Layout::clampGeometry(std::llround(double(device) / scale) + margins);
}

} // namespace ZV::ZWL::DETAIL
