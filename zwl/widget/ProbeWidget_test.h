#pragma once
// Test support for widgets and panes: a small concrete widget that records what reaches it and
// lets a test hook its handlers, and a fixture with the widget library started and one pane.

#include "ui/event/EventIds.h"
#include "ui/event/MouseEventData.h"
#include "zwl/Core/Lib.h"
#include "zwl/draw/PaintContext.h"
#include "zwl/widget/Pane.h"
#include "zwl/widget/Widget.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ZV::ZWL::testing {

struct MouseRecord {
    unsigned id = 0;
    GP::Point position;
    UIA::u32 button = 0;
    UIA::u32 state = 0;
    bool operator==(MouseRecord const&) const = default;
};

inline bool isButtonId(unsigned id) { return id >= kWidgetMousePress && id < kWidgetMouseDrag; }

inline MouseRecord recordOf(unsigned id, UIA::MouseEventData const& data)
{
    MouseRecord record{id, data.position};
    if (isButtonId(id)) {
        auto const& button = static_cast<UIA::MouseButtonEventData const&>(data);
        record.button = button.button;
        record.state = button.state;
    }
    return record;
}

class ProbeWidget : public Widget {
public:
    zv::symbol getClass() const override
    {
        static zv::symbol const s_class("Probe");
        return s_class;
    }

    void onMouse(unsigned id, UIA::MouseEventData const& data) override
    {
        mouse.push_back(recordOf(id, data));
        if (mouseHook)
            mouseHook(id);
    }
    void onWheel(UIA::MouseWheelEventData const& data) override { wheel.push_back(data.delta); }
    bool onKey(unsigned id, UIA::KeyEventData const& data) override
    {
        keys.push_back(id);
        return takesKeys;
    }
    void onTimer() override
    {
        ++timers;
        if (timerHook)
            timerHook(*this);
    }
    void onAlign() override
    {
        ++aligns;
        if (alignHook)
            alignHook(*this);
    }
    void onShow(bool show) override { shows.push_back(show); }
    void onInput() override { ++inputs; }
    void onPostPaintAlign() override { ++postPaints; }
    void onPaint(PaintContext& context) override
    {
        ++paints;
        passes.push_back(context.getPass());
        if (fill)
            context.drawFillRect({0, 0, getSize().x, getSize().y}, fill, 0);
    }

    // Ids only, in order.
    std::vector<unsigned> mouseIds() const
    {
        std::vector<unsigned> ids;
        for (auto const& record : mouse)
            ids.push_back(record.id);
        return ids;
    }

    using Widget::setStateFlags;

    std::vector<MouseRecord> mouse;
    std::vector<int> wheel;
    std::vector<unsigned> keys;
    std::vector<bool> shows;
    std::vector<PaintContext::ePass> passes;
    int timers = 0;
    int aligns = 0;
    int inputs = 0;
    int paints = 0;
    int postPaints = 0;
    bool takesKeys = false;
    std::uint32_t fill = 0; // 0xAARRGGBB painted over the whole widget; 0 paints nothing
    std::function<void(unsigned)> mouseHook;
    std::function<void(ProbeWidget&)> timerHook;
    std::function<void(ProbeWidget&)> alignHook;
};

// A probe placed in the parent's inner area.
inline std::shared_ptr<ProbeWidget> addProbe(Widget& parent, std::string const& name, GP::Rect const& place)
{
    auto probe = std::make_shared<ProbeWidget>();
    probe->setSize({place.width(), place.height()});
    probe->setPos({place.left, place.top});
    parent.insertChildWidget(probe, name);
    return probe;
}

// The library started and a pane of 200 by 100 with a probe root; `tick()` aligns and collects
// as the window's tick does.
class PaneTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Lib::init());
        pane = std::make_unique<Pane>();
        pane->setSize({200, 100});
        root = std::make_shared<ProbeWidget>();
        pane->setRoot(root, "root");
        tick();
    }
    void TearDown() override
    {
        pane.reset();
        root.reset();
        Lib::deInit();
    }

    // The tick's alignment and collection; the collected region is left in `collected`.
    void tick()
    {
        pane->executeTimers();
        collected.clear();
        pane->update(collected);
    }

    // What the window sends, in pane coordinates.
    bool mouseEvent(UIA::u32 id, GP::Point at, UIA::u32 modifiers = 0)
    {
        UIA::MouseEventData data;
        data.position = at;
        data.modifiers = modifiers;
        return pane->onEvent(id, &data);
    }
    bool button(UIA::u32 which, UIA::u32 state, GP::Point at)
    {
        UIA::MouseButtonEventData data;
        data.position = at;
        data.button = which;
        data.state = state;
        return pane->onEvent(UIA::kEventMouseButton, &data);
    }
    bool wheel(std::int32_t delta, GP::Point at, UIA::u32 axis = 1)
    {
        UIA::MouseWheelEventData data;
        data.position = at;
        data.delta = delta;
        data.axis = axis;
        return pane->onEvent(UIA::kEventMouseWheel, &data);
    }

    std::unique_ptr<Pane> pane;
    std::shared_ptr<ProbeWidget> root;
    GP::Region collected;
};

} // namespace ZV::ZWL::testing
