#pragma once
// A widget carrying one UTF-8 text drawn by its panel drawer from the style. With auto size on,
// the widget takes the size of its text (plus margins) whenever the text or the style changes.

#include "zwl/draw/PanelDrawer.h"
#include "zwl/widgets/WidgetTemplate.h"

#include <algorithm>
#include <string>

namespace ZV::ZWL {

namespace DETAIL {
// The width (or, with `height`, the height) of the text in the widget's font at its backing
// scale, in logical units, with the margins of that axis; a turned text exchanges the two.
int textExtent(Widget const& widget, std::string const& text, bool height, eTextRotation rotation);
} // namespace DETAIL

template <class T>
class TextPanel : public WidgetTemplate<T> {
public:
    // A different text is stored and repainted; in both cases auto size follows it.
    void setText(std::string const& text)
    {
        if (text != m_text) {
            m_text = text;
            this->setInvalid(0);
        }
        autoSizeToText();
    }
    std::string const& getText() const { return m_text; }

    void setAutoSize(bool on)
    {
        if (on == m_autoSize)
            return;
        m_autoSize = on;
        autoSizeToText();
    }
    bool getAutoSize() const { return m_autoSize; }
    void setTextRotation(eTextRotation rotation)
    {
        if (rotation == m_textRotation)
            return;
        m_textRotation = rotation;
        this->setInvalid(0);
        autoSizeToText();
    }
    eTextRotation getTextRotation() const { return m_textRotation; }

    int getWidthForText(std::string const& text) const { return DETAIL::textExtent(*this, text, false, m_textRotation); }
    int getHeightForText(std::string const& text) const { return DETAIL::textExtent(*this, text, true, m_textRotation); }

    void onStyleSheetChanged() override
    {
        Widget::onStyleSheetChanged();
        autoSizeToText();
    }

    PanelDrawer const& getDrawer() const { return m_drawer; }

private:
    void autoSizeToText()
    {
        if (!m_autoSize || !this->getPane())
            return;
        int width = getWidthForText(m_text);
        if (this->getMaxSize().x != 0)
            width = std::min(width, this->getMaxSize().x);
        this->setSize({width, this->getSize().y});
        int height = getHeightForText(m_text);
        if (this->getMaxSize().y != 0)
            height = std::min(height, this->getMaxSize().y);
        this->setSize({this->getSize().x, height});
    }

    std::string m_text;
    bool m_autoSize = false;
    PanelDrawer m_drawer;
    eTextRotation m_textRotation = eTextHorizontal;
};

} // namespace ZV::ZWL
