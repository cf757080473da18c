#pragma once
// Stacking directions of Widget::arrangeChilds. The values are those of the font's text
// alignment bits but mean directions here; any other value stacks nothing.

#include <cstdint>

namespace ZV::ZWL {

enum eWidgetAlignment : std::uint32_t {
    kWidgetAlignmentLeft = 0x1,     // from the left edge rightwards
    kWidgetAlignmentTop = 0x10,     // from the top downwards
    kWidgetAlignmentBottom = 0x100, // from the bottom upwards
    kWidgetAlignmentRight = 0x1000, // from the right edge leftwards
};

// Left-to-right and right-to-left stack horizontally; every other value counts as vertical.
constexpr bool isHorizontalAlignment(eWidgetAlignment alignment)
{
    return alignment == kWidgetAlignmentLeft || alignment == kWidgetAlignmentRight;
}

} // namespace ZV::ZWL
