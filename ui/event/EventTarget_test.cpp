#include "ui/event/EventTarget.h"
#include "ui/event/MouseEventData.h"

#include <gtest/gtest.h>

using namespace ZV::UIA;

namespace {

TEST(EventTarget, ATargetThatOverridesNothingHandlesNothing)
{
    EventTarget target;
    EventData empty;
    for (u32 id : {kEventTimer, kEventMouseButton, kEventKeyDown, kEventCommand, kEventQueryQuit, kEventWindowClosed})
        EXPECT_FALSE(target.sendEvent(id, &empty));
    target.sendObserverEvent(kEventDragReceive, &empty); // reports nothing
}

TEST(EventTarget, ModifierBitsFromCocoaFlags)
{
    struct Case {
        std::uint64_t flags;
        u32 bits;
    } const cases[] = {
        {1u << 16, kModifierCapsLock},
        {1u << 17, kModifierShift},
        {1u << 18, kModifierControl},
        {1u << 19, kModifierOption},
        {1u << 20, kModifierCommand},
        {(1u << 18) | (1u << 19), 0xC0000000},
        {0xFFFF, 0},
    };
    for (auto const& c : cases)
        EXPECT_EQ(modifiersFromCocoaFlags(c.flags), c.bits) << c.flags;
}

TEST(EventTarget, MousePayloads)
{
    EXPECT_EQ(MouseWheelEventData::getDeltaUnit(), 1000);
    MouseEventData move;
    EXPECT_EQ(move.relativeX, 0.0);
    EXPECT_EQ(kMouseButtonMiddle, 4u);
    EXPECT_EQ(kMouseButtonDoubleClick, 3u);
}

TEST(EventTarget, StandardCommandsAreFourCharacterCodes)
{
    EXPECT_EQ(kCommandQuit, 0x71756974u);
    EXPECT_EQ(kCommandAbout, 0x61626F75u);
}

} // namespace
