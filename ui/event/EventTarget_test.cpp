/*
 * Tests the event base class and the payload headers it uses. A bare EventTarget reports every
 * listed event as unhandled. The Cocoa flag conversion yields the modifier bits, and the mouse
 * payload types keep their defaults, constants and common base. The last test reads button and
 * wheel payloads through one MouseEventData view, which relies on both deriving from it.
 */
#include "ui/event/EventTarget.h"
#include "ui/event/MouseEventData.h"

#include <gtest/gtest.h>

#include <tuple>
#include <type_traits>

namespace ZV::UIA {

namespace {

// The default sendEvent forwards to the default onEvent, which returns false, so each id in the
// list comes back unhandled; the observer call returns nothing and is only checked to run.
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
    // Each flag bit from 16 to 20 maps to one modifier, a two-bit combination is checked against a
    // fixed value, and flags of the low 16 bits only give 0.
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
    // Pins the wheel unit, the zero default of relative movement and two enumerator values, so a
    // change to these constants shows up here.
    EXPECT_EQ(MouseWheelEventData::getDeltaUnit(), 1000);
    MouseEventData move;
    EXPECT_EQ(move.relativeX, 0.0);
    EXPECT_EQ(kMouseButtonMiddle, 4u);
    EXPECT_EQ(kMouseButtonDoubleClick, 3u);
}

// Code that wants only the position and modifiers takes any mouse payload as a MouseEventData.
TEST(EventTarget, ButtonAndWheelPayloadsAreMousePayloads)
{
    EXPECT_TRUE((std::is_base_of_v<MouseEventData, MouseButtonEventData>));
    EXPECT_TRUE((std::is_base_of_v<MouseEventData, MouseWheelEventData>));
    auto const positionAndModifiers = [](EventData* data) {
        // The static_cast is valid only because both payloads derive from MouseEventData; a
        // payload of another type would be misread.
        auto const* mouse = static_cast<MouseEventData const*>(data);
        return std::make_tuple(mouse->position, mouse->modifiers, mouse->relativeX, mouse->relativeY);
    };
    MouseButtonEventData button;
    button.position = {3, 4};
    button.modifiers = kModifierShift;
    button.button = kMouseButtonRight;
    button.state = kMouseButtonDown;
    MouseWheelEventData wheel;
    wheel.position = {5, 6};
    wheel.modifiers = kModifierOption;
    wheel.delta = -1000;
    wheel.axis = 1;
    struct Case {
        char const* name;
        EventData* data;
        ZV::GP::Point position;
        u32 modifiers;
    } const cases[] = {{"button", &button, {3, 4}, kModifierShift}, {"wheel", &wheel, {5, 6}, kModifierOption}};
    for (auto const& c : cases)
        EXPECT_EQ(positionAndModifiers(c.data), std::make_tuple(c.position, c.modifiers, 0.0, 0.0)) << c.name;
}

TEST(EventTarget, StandardCommandsAreFourCharacterCodes)
{
    // The command ids are pinned to fixed 32-bit values that code compares against.
    EXPECT_EQ(kCommandQuit, 0x71756974u);
    EXPECT_EQ(kCommandAbout, 0x61626F75u);
}

} // namespace
}  // namespace ZV::UIA
