#pragma once
// One labelled row of a form: a bar as high as its tallest child, holding the value widget
// (id "Value") and then its caption (a label with id "Label").

#include "zwl/widgets/Bar.h"
#include "zwl/widgets/Label.h"

#include <memory>
#include <string>

namespace ZV::GUI {

// `value` receives the new value widget, styled with an empty text.
template <class T>
std::shared_ptr<ZWL::Bar> createControlWithLabel(std::shared_ptr<T>& value, char const* valueStyleName,
                                                 char const* labelStyleName, std::string const& labelText)
{
    auto row = std::make_shared<ZWL::Bar>();
    row->styleBreadthMax();
    row->style(ZWL::eWidgetAlignment(0x1), nullptr);
    value = std::make_shared<T>();
    value->style("", valueStyleName);
    row->insertChildWidget(value, "Value");
    auto caption = std::make_shared<ZWL::Label>();
    caption->style(labelText, labelStyleName);
    row->insertChildWidget(caption, "Label");
    return row;
}

} // namespace ZV::GUI
