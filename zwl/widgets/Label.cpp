/*
 * Label registers its class symbol. Its style installs a painter that draws the styled panel, then
 * the text with the label's rotation, and sets the text before applying the style defaults.
 */
#include "zwl/widgets/Label.h"

namespace ZV::ZWL {

Label::Label() = default;

zv::symbol Label::getClass() const
{
    static zv::symbol const s_class("Label");
    return s_class;
}

Label& Label::style(std::string const& text, char const* styleName)
{
    setPainter([](Label const& label, PaintContext& context) {
        label.getDrawer().drawPanelItem(label, context);
        label.getDrawer().drawTextItem(label, label.getText(), context, label.getTextRotation());
    });
    setInvalid(0);
    setText(text);
    styleDefault(styleName);
    return *this;
}

} // namespace ZV::ZWL
