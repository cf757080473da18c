#pragma once
// Word-wrapped text: the text is broken into lines that fit the widget's inner width whenever
// the text, the width or the style changes. Line starts are byte offsets into the text; the
// last one is the text's end, so a text broken into lines has (starts - 1) lines. Before the
// widget has a pane the text is not broken and has no line at all.

#include "zwl/draw/PanelDrawer.h"
#include "zwl/widgets/WidgetTemplate.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace ZV::ZWL::DETAIL {

// A column (code points from the line's start; negative counts backwards) on a line.
struct LineColPosition {
    std::int32_t column = 0;
    std::int32_t line = 0;
};

class MultilineText : public WidgetTemplate<MultilineText> {
public:
    // Invalid UTF-8 and control characters other than line feed and tab are removed; an equal
    // text does nothing.
    virtual void setText(std::string const& text);
    // Breaks the text into lines of the inner width (nothing without a pane) and repaints.
    virtual void updateLineBreaks();

    void onAlign() override;
    void onStyleSheetChanged() override;

    std::string const& getText() const { return m_text; }
    std::vector<std::size_t> const& getLineStarts() const { return m_lineStarts; }
    int getLineCount() const { return static_cast<int>(m_lineStarts.size()) - 1; }
    std::int32_t getLineSpacing() const { return m_lineSpacing; }
    // The font's character height at the backing scale, in logical units.
    int getLineHeight() const;

    bool canLineBreakAt(std::size_t position) const;
    // The byte offset of the position (the text's start for an empty text); the column is
    // limited to the text.
    std::size_t toIteratorInText(LineColPosition position) const;
    // The top-left corner of the position in the widget, aligned by the style.
    GP::Point toPositionInPixel(LineColPosition position) const;

    PanelDrawer const& getDrawer() const { return m_drawer; }

protected:
    void readLineSpacing();
    // The inner width: width less the left and right margins.
    int innerWidth() const;

    PanelDrawer m_drawer;
    std::int32_t m_lineSpacing = 0;
    std::string m_text;
    std::vector<std::size_t> m_lineStarts{0};
    std::int32_t m_layoutWidth = 0;
};

} // namespace ZV::ZWL::DETAIL
