#pragma once
// A widget drawn by a painter function and told of aligned children by a function, both set by
// the concrete class T (a bar, a label, a button ...) and both called with the widget as a T.

#include "zwl/widget/Widget.h"

#include <functional>
#include <utility>

namespace ZV::ZWL {

template <class T>
class WidgetTemplate : public Widget {
public:
    using Painter = std::function<void(T const&, PaintContext&)>;
    using ChildrenAlignedFunction = std::function<void(T&)>;

    void setPainter(Painter painter) { m_painter = std::move(painter); }
    void setChildrenAlignedFunction(ChildrenAlignedFunction function) { m_childrenAligned = std::move(function); }

    void onPaint(PaintContext& context) override
    {
        if (m_painter)
            m_painter(static_cast<T const&>(*this), context);
    }
    void onChildsAligned() override
    {
        if (m_childrenAligned)
            m_childrenAligned(static_cast<T&>(*this));
    }

private:
    Painter m_painter;
    ChildrenAlignedFunction m_childrenAligned;
};

} // namespace ZV::ZWL
