/*
 * Keeps a filtered UTF-8 text and its line starts, and breaks the lines again whenever the text,
 * the inner width or the style changes. It maps line and column positions to byte offsets and to
 * pixel corners. setText, onAlign and onStyleSheetChanged all end in updateLineBreaks, which needs
 * a pane. That method measures each span with the drawer's font and turns device pixels into
 * logical units by the backing scale. onAlign remembers the last inner width, so aligning again at
 * the same width keeps the lines.
 */
#include "zwl/widgets/MultilineText.h"

#include "gp/string/StringUtil.h"
#include "ui/font/Font.h"
#include "zwl/style/PropertyNames.h"
#include "zwl/widgets/LineBreaking.h"

#include <algorithm>
#include <cmath>

namespace ZV::ZWL::DETAIL {

namespace {

// Device pixels of the font to logical units.
int toLogical(int device, float scale) { return static_cast<int>(std::lroundf(static_cast<float>(device) / scale)); }

// Bytes of the form 10xxxxxx continue a UTF-8 sequence; stepping back skips them to reach the
// sequence's first byte.
bool isContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

} // namespace

void MultilineText::setText(std::string const& text)
{
    std::string filtered = GP::StringUtil::fromUTF_filter(text);
    // Line feeds break lines and tabs are break characters: both stay.
    std::erase_if(filtered, [](char c) { return static_cast<unsigned char>(c) < 0x20 && c != '\n' && c != '\t'; });
    // The comparison runs after filtering, so a text that differs only in removed characters
    // changes nothing.
    if (filtered == m_text)
        return;
    m_text = std::move(filtered);
    updateLineBreaks();
}

void MultilineText::updateLineBreaks()
{
    if (!getPane())
        return;
    UIA::Font const* font = m_drawer.getFont(*this);
    float const scale = getBackingScaleFactor();
    // The measure gives 0 for an empty span or when there is no font.
    m_lineStarts = breakLines(m_text, innerWidth(), [&](std::size_t begin, std::size_t end) {
        if (!font || begin == end)
            return 0;
        return toLogical(font->getStringWidth(m_text.data() + begin, static_cast<int>(end - begin)), scale);
    });
    setInvalid(0);
}

void MultilineText::onAlign()
{
    // An alignment that leaves the inner width as it was keeps the current lines.
    if (innerWidth() == m_layoutWidth)
        return;
    m_layoutWidth = innerWidth();
    updateLineBreaks();
}

void MultilineText::onStyleSheetChanged()
{
    readLineSpacing();
    Widget::onStyleSheetChanged();
    updateLineBreaks();
    setInvalid(0);
}

void MultilineText::readLineSpacing() { m_lineSpacing = getStyleProperty<int>(properties::lineSpacing, 0); }

int MultilineText::innerWidth() const
{
    // The subtraction runs in 64 bits, so extreme margins cannot wrap before the clamp.
    return static_cast<int>(std::clamp<std::int64_t>(std::int64_t(getSize().x) - getMargin().left - getMargin().right, INT32_MIN, INT32_MAX));
}

int MultilineText::getLineHeight() const
{
    UIA::Font const* font = m_drawer.getFont(*this);
    return font ? toLogical(font->getCharHeight(), getBackingScaleFactor()) : 0;
}

bool MultilineText::canLineBreakAt(std::size_t position) const { return DETAIL::canLineBreakAt(m_text, position); }

std::size_t MultilineText::toIteratorInText(LineColPosition position) const
{
    if (m_text.empty() || getLineCount() < 1)
        return 0;
    std::size_t const line = static_cast<std::size_t>(std::clamp(position.line, 0, getLineCount() - 1));
    std::size_t p = m_lineStarts[line];
    // Each forward step moves by utf8SequenceLength of the byte at p and stops at the text's end.
    for (std::int32_t column = position.column; column > 0 && p < m_text.size(); --column)
        p += utf8SequenceLength(static_cast<unsigned char>(m_text[p]));
    // A negative column walks back one sequence per step, possibly into earlier lines, and stops
    // at the text's start.
    for (std::int32_t column = position.column; column < 0 && p > 0; ++column) {
        --p;
        while (p > 0 && isContinuationByte(m_text[p]))
            --p;
    }
    // A forward step can overshoot the end when the last sequence claims more bytes than remain.
    return std::min(p, m_text.size());
}

GP::Point MultilineText::toPositionInPixel(LineColPosition position) const
{
    UIA::Font const* font = m_drawer.getFont(*this);
    float const scale = getBackingScaleFactor();
    // x is the left margin plus the drawer's alignment offset, plus the width of the line's bytes
    // up to the column.
    int x = getMargin().left + m_drawer.getHorizontalAlignmentOffset(*this, m_text.c_str(), innerWidth());
    if (font && getLineCount() > 0) {
        std::size_t const line = static_cast<std::size_t>(std::clamp(position.line, 0, getLineCount() - 1));
        std::size_t const start = m_lineStarts[line];
        std::size_t const end = toIteratorInText(position);
        if (end > start)
            x += toLogical(font->getStringWidth(m_text.data() + start, static_cast<int>(end - start)), scale);
    }
    std::int64_t const y = std::int64_t(getMargin().top) + std::int64_t(position.line) * (getLineHeight() + m_lineSpacing);
    return {x, static_cast<std::int32_t>(std::clamp<std::int64_t>(y, INT32_MIN, INT32_MAX))};
}

} // namespace ZV::ZWL::DETAIL
