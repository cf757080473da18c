#pragma once
// A single-line text on a styled panel.

#include "zwl/widgets/TextPanel.h"

#include <string>

namespace ZV::ZWL {

class Label : public TextPanel<Label> {
public:
    Label();
    zv::symbol getClass() const override;
    // Installs the label painter, sets the text, then the style defaults (the text before the
    // style). Returns the label.
    virtual Label& style(std::string const& text, char const* styleName);
};

} // namespace ZV::ZWL
