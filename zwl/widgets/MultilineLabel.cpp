/*
 * Draws a word-wrapped label on top of the line breaking it inherits. A style change reads the two
 * alignments and the line spacing, then breaks the lines again. With auto resize, every new break
 * also sets the height to the lines' total, capped by a nonzero maximum height. Painting draws the
 * panel first and moves the lines down by the vertical alignment only when auto resize is off. It
 * then draws each line in its band of the inner area, and the last line that fits ends with "..".
 */
#include "zwl/widgets/MultilineLabel.h"

#include "zwl/draw/DrawingCache.h"
#include "zwl/draw/PaintContext.h"
#include "zwl/style/PropertyNames.h"
#include "zwl/widgets/StackingLayout.h"

#include <algorithm>
#include <string>

namespace ZV::ZWL {

MultilineLabel::MultilineLabel() = default;

zv::symbol MultilineLabel::getClass() const
{
    static zv::symbol const s_class("MultilineLabel");
    return s_class;
}

void MultilineLabel::setAutoResize(bool on)
{
    if (on == m_autoResize)
        return;
    m_autoResize = on;
    updateLineBreaks();
}

void MultilineLabel::updateLineBreaks()
{
    // Without a pane nothing is broken or resized.
    if (!getPane())
        return;
    MultilineText::updateLineBreaks();
    if (!m_autoResize)
        return;
    // Each line takes its height plus the spacing: three lines of 14 with spacing 2 give 48. The
    // 64-bit product is clamped to int32 before setSize.
    std::int64_t height = std::int64_t(getLineCount()) * (getLineHeight() + getLineSpacing());
    if (getMaxSize().y != 0)
        height = std::min<std::int64_t>(height, getMaxSize().y);
    setSize({getSize().x, static_cast<std::int32_t>(std::clamp<std::int64_t>(height, 0, INT32_MAX))});
}

void MultilineLabel::onStyleSheetChanged()
{
    m_horizontalAlignment = static_cast<std::uint32_t>(ZV::ZWL::getHorizontalAlignment(getStyleProperty<std::string>(properties::horizontalAlignment, "left")));
    m_verticalAlignment = static_cast<std::uint32_t>(ZV::ZWL::getVerticalAlignment(getStyleProperty<std::string>(properties::verticalAlignment, "top")));
    readLineSpacing();
    Widget::onStyleSheetChanged();
    updateLineBreaks();
    setInvalid(0);
}

void MultilineLabel::onPaint(PaintContext& context)
{
    m_drawer.drawPanelItem(*this, context);
    std::int64_t const step = std::int64_t(getLineHeight()) + getLineSpacing();
    int const lines = getLineCount();
    Margin const& margin = getMargin();
    GP::Point const size = getSize();
    // This is the height left in the inner area below the last line. It is negative when the lines
    // overflow, so centre or bottom alignment then moves them upwards.
    std::int64_t const band = std::int64_t(size.y) - margin.bottom - margin.top - step * lines;
    std::int64_t offset = 0;
    // With auto resize the lines always start at the top margin.
    if (!m_autoResize && m_verticalAlignment == eAlignCenter)
        offset = band / 2;
    else if (!m_autoResize && m_verticalAlignment == eAlignBottom)
        offset = band;
    GP::Rect const inner{margin.left, margin.top, size.x - margin.right, size.y - margin.bottom};
    if (step <= 0 || inner.isEmpty())
        return;
    auto const alignment = static_cast<eTextAlignment>(m_horizontalAlignment | eAlignTop);
    for (int i = 0; i < lines; ++i) {
        std::int64_t const top = toPositionInPixel({0, i}).y + offset;
        // The step is positive here, so tops only grow: once a line starts below the widget, every
        // later line does too.
        if (top >= size.y)
            break;
        // Each line is aligned within its band of the inner area.
        GP::Rect const rect{inner.left, Layout::clampGeometry(top), inner.right, Layout::clampGeometry(top + step)};
        // A band that does not meet the inner area is skipped, and later lines may still be drawn.
        if (!rect.meets(inner))
            continue;
        std::string text = m_text.substr(m_lineStarts[i], m_lineStarts[i + 1] - m_lineStarts[i]);
        if (!m_autoResize && i + 1 < lines && top + 2 * step > size.y) {
            // The next line would cross the bottom edge: this one ends the text. (A next line
            // that ends exactly on the edge fits and is drawn.)
            if (!text.empty() && text.back() == '\n')
                text.pop_back();
            m_drawer.drawTextItemInRect(*this, text + "..", rect, context, alignment, eTextHorizontal);
            return;
        }
        m_drawer.drawTextItemInRect(*this, text, rect, context, alignment, eTextHorizontal);
    }
}

} // namespace ZV::ZWL
