/*
 * Tests the view's input methods on a headless window system. A throwaway NSView subclass gets the
 * input methods through the same factory call as the run-time view, sits in a real window, and a
 * recording sink stands in for the window implementation. Each test injects native events, runs
 * one turn of the main run loop so AppKit delivers them, and compares what the sink received,
 * written as text. A virtual clock drives click timing, and a separate test checks the key-code
 * conversion without any window.
 */
#include "ui/window/cocoa/ZVCocoaViewInput_UIA_COCOA.h"

#include "platform/appkit/headless/HeadlessWindowSystem.h"
#include "platform/carbon/keyboard/VirtualKeys.h"
#include "platform/darwin/VirtualClock.h"
#include "platform/foundation/collections/CFArray.h"
#include "platform/foundation/strings/CFAttributedString.h"
#include "platform/foundation/runloop/RunLoop.h"
#include "ui/keyboard/Keys.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace ZV::UIA::COCOA {
namespace {

using namespace platform::appkit;
using platform::objc::selector;
using platform::objc::send;
using Kind = NativeInputEvent::Kind;

// Records what the view sends; answers "handled" as told.
struct RecordingSink final : IViewInputSink {
    // One event as the sink saw it: its id, its data rendered as text and whether it was to go on
    // to the application.
    struct Sent {
        u32 id;
        std::string text;
        bool toApp;
    };
    std::vector<Sent> sent;
    bool handleAll = true;
    // Answer for the event ids 1100 to 1104; every other id answers handleAll.
    bool handleKeys = true;
    // Stands in for the last button pressed, which the view reads and writes through the sink.
    int last = 0;
    bool relative = false;

    // Renders only the fields each test compares; ids without a branch are still recorded, with
    // empty text.
    bool sendEvent(u32 id, EventData* data, bool toApp) override
    {
        std::string text;
        if (id == kEventMouseButton) {
            auto* d = static_cast<MouseButtonEventData*>(data);
            text = std::to_string(d->button) + "/" + std::to_string(d->state) + " " + std::to_string(d->position.x) + ","
                + std::to_string(d->position.y) + " " + std::to_string(d->modifiers);
        } else if (id == kEventMouseWheel) {
            auto* d = static_cast<MouseWheelEventData*>(data);
            text = std::to_string(d->axis) + ":" + std::to_string(d->delta);
        } else if (id == kEventKeyDown || id == kEventKeyUp) {
            auto* d = static_cast<KeyEventData*>(data);
            char buffer[64];
            // Key code and value in hex, then 1 for a first press and 0 for a repeat.
            std::snprintf(buffer, sizeof buffer, "%08X/%X/%d", d->key, d->value, d->firstPress ? 1 : 0);
            text = buffer;
        } else if (id == kEventModifiersChanged) {
            auto* d = static_cast<ModifiersEventData*>(data);
            char buffer[64];
            std::snprintf(buffer, sizeof buffer, "%08X/%u", d->modifiers, d->keyCode);
            text = buffer;
        } else if (id == kEventTextInsert || id == kEventMarkedText) {
            text = static_cast<TextEventData*>(data)->text;
        } else if (id >= kEventMouseButton && id <= kEventMouseRelativeMove) {
            auto* d = static_cast<MouseEventData*>(data);
            text = std::to_string(d->position.x) + "," + std::to_string(d->position.y);
            if (id == kEventMouseRelativeMove)
                text += " " + std::to_string(int(d->relativeX)) + "," + std::to_string(int(d->relativeY));
        }
        sent.push_back({id, text, toApp});
        return id >= 1100 && id <= 1104 ? handleKeys : handleAll;
    }
    int getLastMouseButtonDown() const override { return last; }
    void setLastMouseButtonDown(int b) override { last = b; }
    bool isRelativeMouseMode() const override { return relative; }
    bool updateCursor() override { return false; }
    bool hasAlphaBlending() const override { return false; }

    // Texts of all recorded events with the given id, in the order they were sent.
    std::vector<std::string> of(u32 id) const
    {
        std::vector<std::string> out;
        for (Sent const& s : sent)
            if (s.id == id)
                out.push_back(s.text);
        return out;
    }
};

// Maps each test view to its sink; a view not in the map gets no sink, as the view's input allows.
std::map<id, RecordingSink*> s_sinks;
IViewInputSink* lookUp(id view)
{
    auto it = s_sinks.find(view);
    return it == s_sinks.end() ? nullptr : it->second;
}

objc_class* s_class = nullptr;
struct TestViewFactory {
    // The factory writes the generated class into s_class, which SetUp uses to create views.
    ZV::GP::OBJC::ClassFactory factory{s_class};
    TestViewFactory()
    {
        // When the class cannot be generated, nothing is added and no class is registered.
        if (!factory.generateUniqueClass("ZVInputTestView", "NSView"))
            return;
        // The instance variable the text-input state lives behind; like every instance variable,
        // it has to be added before the class is registered.
        factory.addMemberVar("pTextInputState", sizeof(void*), 3, "^v");
        // A flipped view has its origin at the top-left, so injected positions come back
        // unchanged, as the expectations show.
        factory.addMethod(selector("isFlipped"), +[](id, SEL) -> BOOL { return YES; });
        ViewInput::addMethods(factory, &lookUp);
        factory.doRegister();
    }
};
// Built during static initialisation, so the class exists before any test runs.
TestViewFactory s_factory;

class ViewInputTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(selectWindowSystem("headless"));
        ensureAppKit();
        UIA::DETAIL::Keys::init();
        system = headless::HeadlessWindowSystem::current();
        CGFloat const top = primaryScreenTop();
        // The content rectangle is in Cocoa's bottom-up coordinates: its bottom at top - 300 with
        // height 200 puts the window's top edge 100 below the primary display's top.
        window = send<id>(send<id>(platform::objc::getClass("NSWindow"), selector("alloc")),
            selector("initWithContentRect:styleMask:backing:defer:"), NSMakeRect(0, top - 100 - 200, 300, 200), NSUInteger(7),
            NSUInteger(NSBackingStoreBuffered), BOOL(YES));
        view = send<id>(send<id>(reinterpret_cast<Class>(s_class), selector("alloc")), selector("initWithFrame:"), NSMakeRect(0, 0, 300, 200));
        // The sink is registered before the view's state is set up and before it receives any
        // event.
        s_sinks[view] = &sink;
        ViewInput::initViewState(view);
        send(send<id>(window, selector("contentView")), selector("addSubview:"), view);
        send(window, selector("makeKeyAndOrderFront:"), id(nil));
        // The view becomes first responder so key events reach it.
        send<BOOL>(window, selector("makeFirstResponder:"), view);
        // One run-loop turn lets the window come up, after which it is the newest native window of
        // the headless system.
        turn();
        native = system->windows().back();
    }
    void TearDown() override
    {
        // The view's event monitor and text-input state are released before the view itself, and
        // the sink is unregistered first so nothing late reaches it.
        ViewInput::releaseViewState(view);
        s_sinks.erase(view);
        send(view, selector("release"));
        send(window, selector("close"));
        turn();
    }

    // Runs the main run loop once in the default mode and returns, so injected events are
    // delivered before the test checks them.
    void turn() { platform::foundation::RunLoop::main().runMode(platform::foundation::kCFRunLoopDefaultMode, platform::darwin::now(), false); }

    void inject(Kind kind, int button, int x, int y, std::uint64_t flags = 0)
    {
        NativeInputEvent e;
        e.kind = kind;
        e.button = button;
        e.x = x;
        e.y = y;
        e.modifierFlags = flags;
        system->injectInput(*native, e);
        turn();
    }
    void key(Kind kind, std::uint16_t vk, std::u16string chars, std::uint64_t flags = 0, bool repeat = false)
    {
        NativeInputEvent e;
        e.kind = kind;
        e.keyCode = vk;
        e.characters = chars;
        // The same characters both with and without modifiers, so a test controls what the
        // conversion sees.
        e.charactersIgnoringModifiers = chars;
        e.modifierFlags = flags;
        e.isRepeat = repeat;
        system->injectInput(*native, e);
        turn();
    }
    void wheel(double dx, double dy, bool precise)
    {
        NativeInputEvent e;
        e.kind = Kind::Wheel;
        e.x = 5;
        e.y = 5;
        e.deltaX = dx;
        e.deltaY = dy;
        e.precise = precise;
        system->injectInput(*native, e);
        turn();
    }

    platform::darwin::VirtualClock clock;
    platform::darwin::ScopedClock scoped{clock};
    RecordingSink sink;
    headless::HeadlessWindowSystem* system = nullptr;
    headless::HeadlessWindow* native = nullptr;
    id window = nil;
    id view = nil;
};

TEST_F(ViewInputTest, TwoQuickClicksAreDownUpDoubleUp)
{
    inject(Kind::ButtonDown, 0, 10, 20);
    inject(Kind::ButtonUp, 0, 10, 20);
    clock.advance(std::chrono::milliseconds(100));
    inject(Kind::ButtonDown, 0, 10, 20);
    inject(Kind::ButtonUp, 0, 10, 20);
    // Native button 0 is reported as button 1; states 1 and 2 are press and release, and the
    // second press within 100 ms comes as state 3.
    EXPECT_EQ(sink.of(kEventMouseButton), (std::vector<std::string>{"1/1 10,20 0", "1/2 10,20 0", "1/3 10,20 0", "1/2 10,20 0"}));
}

TEST_F(ViewInputTest, ALeftClickAfterARightClickIsNoDoubleClick)
{
    inject(Kind::ButtonDown, 1, 10, 20);
    inject(Kind::ButtonUp, 1, 10, 20);
    inject(Kind::ButtonDown, 0, 10, 20);
    inject(Kind::ButtonUp, 0, 10, 20);
    // The system counts a second click of the left button after the right one as its first.
    EXPECT_EQ(sink.of(kEventMouseButton), (std::vector<std::string>{"2/1 10,20 0", "2/2 10,20 0", "1/1 10,20 0", "1/2 10,20 0"}));
    // A slow second click is a new first click.
    sink.sent.clear();
    // Two virtual seconds lie beyond the double-click interval, so the press starts over at state
    // 1.
    clock.advance(std::chrono::seconds(2));
    inject(Kind::ButtonDown, 0, 10, 20);
    EXPECT_EQ(sink.of(kEventMouseButton), (std::vector<std::string>{"1/1 10,20 0"}));
}

TEST_F(ViewInputTest, ControlClickIsARightClickWithoutControl)
{
    // A left press with Control held comes out as button 2 with no modifiers left.
    inject(Kind::ButtonDown, 0, 1, 2, NSEventModifierFlagControl);
    inject(Kind::ButtonUp, 0, 1, 2, NSEventModifierFlagControl);
    clock.advance(std::chrono::seconds(2));
    // A real right press keeps its modifiers, so its expected values differ from the zero of the
    // converted click above.
    inject(Kind::ButtonDown, 1, 1, 2, NSEventModifierFlagControl | NSEventModifierFlagShift);
    inject(Kind::ButtonUp, 1, 1, 2, NSEventModifierFlagControl);
    EXPECT_EQ(sink.of(kEventMouseButton),
        (std::vector<std::string>{"2/1 1,2 0", "2/2 1,2 0", "2/1 1,2 " + std::to_string(0x50000000), "2/2 1,2 " + std::to_string(0x40000000)}));
}

TEST_F(ViewInputTest, MiddleButtonIsFourAndAFourthGoesUnreported)
{
    inject(Kind::ButtonDown, 2, 3, 4);
    inject(Kind::ButtonUp, 2, 3, 4);
    // Native button 3 has no mapping and is not reported at all.
    inject(Kind::ButtonDown, 3, 3, 4);
    inject(Kind::ButtonUp, 3, 3, 4);
    EXPECT_EQ(sink.of(kEventMouseButton), (std::vector<std::string>{"4/1 3,4 0", "4/2 3,4 0"}));
}

TEST_F(ViewInputTest, WheelScaling)
{
    wheel(0, 1, false);
    wheel(1, 0, false);
    wheel(0, 10, true);
    wheel(0, 0, true);
    wheel(0, 0.01, true);
    // Five wheel events give four reports, so one of the two tiny precise deltas sends nothing. A
    // y delta goes out on axis 1 and an x delta on axis 0: one coarse line gives 800 vertically
    // and 333 horizontally, a precise 10 gives 500.
    EXPECT_EQ(sink.of(kEventMouseWheel), (std::vector<std::string>{"1:800", "0:333", "1:500", "1:0"}));
}

TEST_F(ViewInputTest, MovesDragsEnterAndLeave)
{
    inject(Kind::Enter, 0, 5, 6);
    inject(Kind::Motion, 0, 7, 8);
    inject(Kind::ButtonDown, 0, 7, 8);
    inject(Kind::Motion, 0, 9, 10);
    inject(Kind::ButtonUp, 0, 9, 10);
    inject(Kind::Leave, 0, 0, 0);
    std::vector<u32> ids;
    for (auto const& s : sink.sent)
        ids.push_back(s.id);
    // A move while the button is down arrives as a drag rather than a move.
    EXPECT_EQ(ids, (std::vector<u32>{kEventMouseEnter, kEventMouseMove, kEventMouseButton, kEventMouseDrag, kEventMouseButton, kEventMouseLeave}));
    EXPECT_EQ(sink.of(kEventMouseDrag), std::vector<std::string>{"9,10"});
    // Mouse events stay in the window and are never passed on to the application.
    for (auto const& s : sink.sent)
        EXPECT_FALSE(s.toApp);
}

TEST_F(ViewInputTest, RelativeMovesReportTheDelta)
{
    sink.relative = true;
    // The first move enters the tracking area; the moves after it report what changed since.
    inject(Kind::Motion, 0, 10, 10);
    inject(Kind::Motion, 0, 11, 11);
    inject(Kind::Motion, 0, 14, 7);
    // From 11,11 to 14,7 the delta is 3,-4.
    EXPECT_EQ(sink.of(kEventMouseRelativeMove).back(), "14,7 3,-4");
}

TEST_F(ViewInputTest, ShiftAAndItsRepeat)
{
    key(Kind::KeyDown, platform::carbon::kVK_ANSI_A, u"A", NSEventModifierFlagShift);
    key(Kind::KeyDown, platform::carbon::kVK_ANSI_A, u"A", NSEventModifierFlagShift, true);
    // The repeat is the same key with its first-press flag cleared.
    EXPECT_EQ(sink.of(kEventKeyDown), (std::vector<std::string>{"10000041/41/1", "10000041/41/0"}));
    // Key events, unlike mouse events, go on to the application when unhandled.
    EXPECT_TRUE(sink.sent.front().toApp);
}

TEST_F(ViewInputTest, KeypadDecimalAndFunctionKeys)
{
    key(Kind::KeyDown, platform::carbon::kVK_ANSI_KeypadDecimal, u".", NSEventModifierFlagNumericPad);
    key(Kind::KeyDown, platform::carbon::kVK_F5, std::u16string(1, char16_t(0xF708)));
    key(Kind::KeyDown, platform::carbon::kVK_UpArrow, std::u16string(1, char16_t(0xF700)));
    key(Kind::KeyDown, platform::carbon::kVK_Help, std::u16string(1, char16_t(0xF727)));
    // Keypad, function and arrow keys come out as the special codes of the expected list, with the
    // key's value equal to its code.
    EXPECT_EQ(sink.of(kEventKeyDown), (std::vector<std::string>{"0080002C/80002C/1", "00010005/10005/1", "0000000E/E/1", "00000008/8/1"}));
}

TEST_F(ViewInputTest, UnhandledKeysAreInterpretedAsText)
{
    // Key events now go unhandled, which lets the view pass them to text interpretation.
    sink.handleKeys = false;
    key(Kind::KeyDown, platform::carbon::kVK_ANSI_E, u"e");
    EXPECT_EQ(sink.of(kEventTextInsert), std::vector<std::string>{"e"});
    // Return goes through doCommandBySelector: and stays unhandled.
    sink.sent.clear();
    key(Kind::KeyDown, platform::carbon::kVK_Return, u"\r");
    // The key down is still sent once, but no text insert follows for Return.
    EXPECT_EQ(sink.of(kEventKeyDown), std::vector<std::string>{"00000005/5/1"});
    EXPECT_TRUE(sink.of(kEventTextInsert).empty());
}

TEST_F(ViewInputTest, TheTextInputAnswersOfAWindowWithoutTextInputClient)
{
    namespace cf = platform::foundation;
    // The sink offers no text-input client, so every query gets the neutral answer.
    EXPECT_EQ(send<BOOL>(view, selector("hasMarkedText")), NO);
    for (char const* range : {"markedRange", "selectedRange"}) {
        NSRange const r = send<NSRange>(view, selector(range));
        EXPECT_EQ(r.location, NSNotFound) << range;
        EXPECT_EQ(r.length, 0u) << range;
    }
    EXPECT_EQ(send<NSUInteger>(view, selector("characterIndexForPoint:"), NSPoint{5, 5}), 0u);
    NSRange actual{};
    NSRect const rect = send<NSRect>(view, selector("firstRectForCharacterRange:actualRange:"), NSRange{0, 1}, &actual);
    EXPECT_EQ(rect.size.width, 0);
    EXPECT_EQ(rect.size.height, 0);

    auto attributes = send<cf::CFArrayRef>(view, selector("validAttributesForMarkedText"));
    ASSERT_NE(attributes, nullptr);
    EXPECT_EQ(cf::CFArrayGetCount(attributes), 0);
    auto text = send<cf::CFAttributedStringRef>(view, selector("attributedSubstringForProposedRange:actualRange:"), NSRange{0, 3}, &actual);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(cf::CFAttributedStringGetLength(text), 0);
    // Each call returns a new empty string rather than a shared one.
    EXPECT_NE(text, send<cf::CFAttributedStringRef>(view, selector("attributedSubstringForProposedRange:actualRange:"), NSRange{0, 3}, &actual));
    // Both are autoreleased: the end of the turn drops the pool's owner.
    cf::CFRetain(attributes);
    cf::CFRetain(text);
    turn();
    // After the turn each object is left with only the retain taken here, so the autorelease pool
    // held the other.
    EXPECT_EQ(cf::CFGetRetainCount(attributes), 1);
    EXPECT_EQ(cf::CFGetRetainCount(text), 1);
    cf::CFRelease(attributes);
    cf::CFRelease(text);
}

TEST_F(ViewInputTest, ModifierChangesAndKeyUps)
{
    key(Kind::FlagsChanged, platform::carbon::kVK_Shift, u"", NSEventModifierFlagShift);
    // The modifier bits follow the key conversion's Shift bit, and the key code is the native code
    // of the Shift key.
    EXPECT_EQ(sink.of(kEventModifiersChanged), std::vector<std::string>{"10000000/56"});
    key(Kind::KeyUp, platform::carbon::kVK_Escape, u"\x1b");
    EXPECT_EQ(sink.of(kEventKeyUp), std::vector<std::string>{"00000001/1/1"});
}

TEST_F(ViewInputTest, GlobalTrackingReportsOtherWindowsClicksOutside)
{
    // With interception on, the view also reports mouse clicks made in other windows.
    send(view, selector("setAlwaysInterceptMouse:"), BOOL(YES));
    CGFloat const top = primaryScreenTop();
    id other = send<id>(send<id>(platform::objc::getClass("NSWindow"), selector("alloc")),
        selector("initWithContentRect:styleMask:backing:defer:"), NSMakeRect(400, top - 100, 100, 100), NSUInteger(7),
        NSUInteger(NSBackingStoreBuffered), BOOL(YES));
    send(other, selector("orderFront:"), id(nil));
    turn();
    headless::HeadlessWindow* otherNative = system->windows().back();
    NativeInputEvent e;
    e.kind = Kind::ButtonDown;
    e.x = 50;
    e.y = 50;
    system->injectInput(*otherNative, e);
    e.kind = Kind::ButtonUp;
    system->injectInput(*otherNative, e);
    turn();
    // Clicks outside the view are reported at -1,-1, with the usual down and up states.
    EXPECT_EQ(sink.of(kEventMouseButton), (std::vector<std::string>{"1/1 -1,-1 0", "1/2 -1,-1 0"}));
    send(view, selector("setAlwaysInterceptMouse:"), BOOL(NO));
    sink.sent.clear();
    e.kind = Kind::ButtonDown;
    system->injectInput(*otherNative, e);
    turn();
    // With interception off, clicks in the other window reach the view's sink no more.
    EXPECT_TRUE(sink.sent.empty());
    send(other, selector("close"));
}

TEST(ViewInputConversion, KeyEventsBecomeUIKeyCodes)
{
    UIA::DETAIL::Keys::init();
    struct Case {
        std::uint16_t vk;
        std::u16string chars;
        NSUInteger flags;
        u32 code, value;
        bool control;
    };
    // Shift, Command and Option add the bits 0x10000000, 0x20000000 and 0x80000000 to the code; an
    // unknown key code gives 0x58 with value 0, a key code of 300 gives 0, and two characters give
    // 0 and count as a control key.
    Case const cases[] = {
        {platform::carbon::kVK_Delete, u"\x7f", 0, 2, 2, true},
        {platform::carbon::kVK_Tab, u"\t", 0, 3, 3, false},
        {platform::carbon::kVK_Tab, u"\x19", NSEventModifierFlagShift, 3 | 0x10000000, 3, false},
        {platform::carbon::kVK_Return, u"\r", 0, 5, 5, false},
        {platform::carbon::kVK_Escape, u"\x1b", 0, 1, 1, true},
        {platform::carbon::kVK_F1, std::u16string(1, char16_t(0xF704)), 0, 0x10001, 0x10001, true},
        {platform::carbon::kVK_ANSI_Q, u"q", NSEventModifierFlagCommand, 0x51 | 0x20000000, 0x51, false},
        {platform::carbon::kVK_ANSI_E, u"e", NSEventModifierFlagOption, 0x45 | 0x80000000, 0x45, false},
        {platform::carbon::kVK_ANSI_Keypad5, u"5", 0, 0x800035, 0x800035, false},
        {platform::carbon::kVK_ANSI_A, u"\u00e4", 0, 0x41, 0x41, false},
        {200, u"x", 0, 0x58, 0, false},
        {300, u"x", 0, 0, 0, false},
        {platform::carbon::kVK_ANSI_A, u"ab", 0, 0, 0, true},
    };
    for (Case const& c : cases) {
        NSEvent e;
        e.keyCode = c.vk;
        e.charactersIgnoringModifiers = c.chars;
        e.modifierFlags = c.flags;
        // Starting from 99 shows that the conversion writes the value in every case, even when it
        // writes 0.
        u32 value = 99;
        bool control = false;
        EXPECT_EQ(ViewInput::convertKeyEventToUIA(&e, &value, control), c.code) << c.vk;
        EXPECT_EQ(value, c.value) << c.vk;
        EXPECT_EQ(control, c.control) << c.vk;
    }
}

} // namespace
} // namespace ZV::UIA::COCOA
