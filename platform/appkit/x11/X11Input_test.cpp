// Google Test first: Xlib defines macros (None, Bool) that its templates use as names.
#include <gtest/gtest.h>

#include "platform/appkit/x11/KeyboardInput.h"
#include "platform/appkit/x11/test/PrivateXServer.h"

#include "platform/appkit/event/NSEvent.h"
#include "platform/appkit/menu/MenuStrip.h"
#include "platform/appkit/menu/NSMenu.h"
#include "platform/foundation/runloop/RunLoop.h"

#include <X11/keysym.h>

#include <algorithm>

#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include <csignal>

#include <spawn.h>
#include <unistd.h>
#include <sys/wait.h>

extern char** environ;

namespace platform::appkit::x11 {
namespace {

using objc::selector;
using objc::send;

// Keypad Enter gives 3 where Return gives 13, Shift+Tab's keysym gives 25, keypad Home shares
// Home's character, and ordinary keys such as a and space give 0, meaning no special character.
TEST(X11Input, FunctionKeyCharacters)
{
    struct Case {
        std::uint32_t keysym;
        char16_t c;
    };
    Case const cases[] = {{XK_Return, 13}, {XK_KP_Enter, 3}, {XK_BackSpace, 0x7F}, {XK_Tab, 9}, {XK_ISO_Left_Tab, 25},
        {XK_Escape, 27}, {XK_Up, 0xF700}, {XK_Down, 0xF701}, {XK_Left, 0xF702}, {XK_Right, 0xF703}, {XK_F1, 0xF704},
        {XK_F12, 0xF70F}, {XK_Insert, 0xF727}, {XK_Delete, 0xF728}, {XK_Home, 0xF729}, {XK_End, 0xF72B},
        {XK_Prior, 0xF72C}, {XK_Next, 0xF72D}, {XK_KP_Home, 0xF729}, {XK_Clear, 0xF739}, {XK_a, 0}, {XK_space, 0}};
    for (Case const& c : cases)
        EXPECT_EQ(functionKeyCharacter(c.keysym), c.c) << std::hex << c.keysym;
}

// Mod1 and Mod5 both give Option, Mod2 gives no flag at all, and a combined mask ORs the flags of
// its parts.
TEST(X11Input, LinuxModifiersBecomeMacModifiers)
{
    struct Case {
        unsigned state;
        std::uint64_t flags;
    };
    Case const cases[] = {{ShiftMask, NSEventModifierFlagShift}, {LockMask, NSEventModifierFlagCapsLock},
        {ControlMask, NSEventModifierFlagCommand}, {Mod4Mask, NSEventModifierFlagControl}, {Mod1Mask, NSEventModifierFlagOption},
        {Mod5Mask, NSEventModifierFlagOption}, {Mod2Mask, 0}, {ControlMask | ShiftMask, NSEventModifierFlagCommand | NSEventModifierFlagShift}};
    for (Case const& c : cases)
        EXPECT_EQ(KeyboardInput::modifierFlags(c.state), c.flags) << c.state;
}

// One event is reused for every case and only its button changes, so x must stay 3 in each output:
// the position passes through unchanged for wheel notches as for presses.
TEST(X11Input, ButtonsAndTheWheel)
{
    XEvent e{};
    e.type = ButtonPress;
    e.xbutton.x = 3;
    e.xbutton.y = 4;
    struct Case {
        unsigned button;
        NativeInputEvent::Kind kind;
        int nsButton;
        double dx, dy;
    };
    using K = NativeInputEvent::Kind;
    Case const cases[] = {{1, K::ButtonDown, 0, 0, 0}, {3, K::ButtonDown, 1, 0, 0}, {2, K::ButtonDown, 2, 0, 0},
        {8, K::ButtonDown, 3, 0, 0}, {4, K::Wheel, 0, 0, 1}, {5, K::Wheel, 0, 0, -1}, {6, K::Wheel, 0, 1, 0}, {7, K::Wheel, 0, -1, 0}};
    for (Case const& c : cases) {
        e.xbutton.button = c.button;
        auto out = pointerEvent(e);
        ASSERT_TRUE(out);
        EXPECT_EQ(out->kind, c.kind);
        EXPECT_EQ(out->button, c.nsButton);
        EXPECT_EQ(out->deltaX, c.dx);
        EXPECT_EQ(out->deltaY, c.dy);
        EXPECT_EQ(out->x, 3);
    }
    // A wheel notch arrives as a press and a release; only the press may give an event, or each
    // notch would scroll twice.
    e.type = ButtonRelease;
    e.xbutton.button = 4;
    EXPECT_FALSE(pointerEvent(e));
}

// Key events of the X server's keymap (a US layout on a fresh Xvfb) in NSEvent's terms.
TEST(X11Input, KeyEventsOfTheServersKeymap)
{
    test::PrivateXServer server;
    // An empty display name means the private server could not be started.
    if (server.display().empty())
        GTEST_SKIP() << "Xvfb is not installed";
    Display* display = XOpenDisplay(server.display().c_str());
    ASSERT_NE(display, nullptr);
    {
        // Scoped in the inner block so the keyboard, which holds the Display pointer, is gone
        // before XCloseDisplay.
        KeyboardInput keyboard(display);
        // Builds a synthetic event from an evdev code (the X key code is evdev + 8) and passes no
        // following event, so no release is ever dropped as part of an auto-repeat.
        auto event = [&](unsigned evdev, bool down, unsigned state) {
            XKeyEvent e{};
            e.type = down ? KeyPress : KeyRelease;
            e.display = display;
            e.keycode = evdev + 8;
            e.state = state;
            return keyboard.key(e, nullptr);
        };
        // Printable ASCII prints as itself and anything else as hex in angle brackets, so Return's
        // 13 prints as <D> and Backspace's 127 as <7F>.
        auto text = [](std::u16string const& s) {
            std::string out;
            for (char16_t c : s) {
                char buffer[8];
                std::snprintf(buffer, sizeof buffer, c >= 0x20 && c < 0x7F ? "%c" : "<%X>", unsigned(c));
                out += buffer;
            }
            return out;
        };
        using K = NativeInputEvent::Kind;
        struct Case {
            unsigned evdev;
            unsigned state;
            std::uint16_t vk;
            char const* chars;
            char const* ignoring;
            std::uint64_t flags;
        };
        // With Super (Control), the a key yields character 1 while charactersIgnoringModifiers
        // stays a; with Ctrl (Command) both stay a. Keypad keys and arrows carry the numeric-pad
        // flag even where no modifier is held, and Mod2 adds no flag of its own.
        Case const cases[] = {
            {30, 0, 0, "a", "a", 0},
            {30, ShiftMask, 0, "A", "A", NSEventModifierFlagShift},
            {30, ControlMask, 0, "a", "a", NSEventModifierFlagCommand},
            {30, Mod4Mask, 0, "<1>", "a", NSEventModifierFlagControl},
            {2, ShiftMask, 18, "!", "!", NSEventModifierFlagShift},
            {28, 0, 36, "<D>", "<D>", 0},
            {14, 0, 51, "<7F>", "<7F>", 0},
            {59, 0, 122, "<F704>", "<F704>", 0},
            {103, 0, 126, "<F700>", "<F700>", NSEventModifierFlagNumericPad},
            {110, 0, 114, "<F727>", "<F727>", 0},
            {83, Mod2Mask, 65, ".", ".", NSEventModifierFlagNumericPad},
            {96, 0, 76, "<3>", "<3>", NSEventModifierFlagNumericPad},
        };
        // Every press is released before the next case, so the key's down bit is clear again and
        // no case sees a repeat.
        for (Case const& c : cases) {
            auto out = event(c.evdev, true, c.state);
            ASSERT_TRUE(out) << c.evdev;
            EXPECT_EQ(out->kind, K::KeyDown);
            EXPECT_EQ(out->keyCode, c.vk) << c.evdev;
            EXPECT_EQ(text(out->characters), c.chars) << c.evdev;
            EXPECT_EQ(text(out->charactersIgnoringModifiers), c.ignoring) << c.evdev;
            EXPECT_EQ(out->modifierFlags, c.flags) << c.evdev;
            EXPECT_FALSE(out->isRepeat);
            auto up = event(c.evdev, false, c.state);
            ASSERT_TRUE(up);
            EXPECT_EQ(up->kind, K::KeyUp);
        }
        // A second press without a release is an auto-repeat.
        EXPECT_FALSE(event(30, true, 0)->isRepeat);
        // The key's down bit is still set from the press above, so this press counts as a repeat;
        // the release below clears it and the next press is fresh.
        EXPECT_TRUE(event(30, true, 0)->isRepeat);
        EXPECT_FALSE(event(30, false, 0)->isRepeat);
        EXPECT_FALSE(event(30, true, 0)->isRepeat);
        // Released so that the modifier checks below start with no key down.
        event(30, false, 0);
        // Modifier keys report the flags after the change: Ctrl is Command, Super is Control.
        auto ctrl = event(29, true, 0);
        EXPECT_EQ(ctrl->kind, K::FlagsChanged);
        EXPECT_EQ(ctrl->keyCode, 55);
        EXPECT_EQ(ctrl->modifierFlags, NSEventModifierFlagCommand);
        // The state mask is the one before the event, so Ctrl's release arrives with ControlMask
        // set and reports the flags after it: none.
        EXPECT_EQ(event(29, false, ControlMask)->modifierFlags, 0u);
        EXPECT_EQ(event(125, true, 0)->modifierFlags, NSEventModifierFlagControl);
        // A modifier key's press returns its own virtual key code, not only its flags.
        EXPECT_EQ(event(42, true, 0)->keyCode, 56);
        // Caps Lock toggles on its press; its release changes nothing.
        EXPECT_EQ(event(58, true, 0)->modifierFlags, NSEventModifierFlagCapsLock);
        // Caps Lock's release returns no event at all, not a flags change.
        EXPECT_FALSE(event(58, false, LockMask));
        // With LockMask already in the state, a second press turns Caps Lock off, so the flags are
        // 0.
        EXPECT_EQ(event(58, true, LockMask)->modifierFlags, 0u);
    }
    XCloseDisplay(display);
}

// End to end on the X server: xdotool clicks into a real window, types, and uses the menu strip.
std::vector<std::string> s_log;

// Records the selector, the x of locationInWindow and the click count, so the double click shows
// as counts 1 then 2.
void logButton(id, SEL cmd, NSEvent* e)
{
    s_log.push_back(std::string(sel_getName(cmd)) + " " + std::to_string(int(e->locationInWindow.x)) + " " + std::to_string(e->clickCount));
}
// Characters outside ASCII are logged as '?', and a repeat gets a suffix, so an exact line match
// also checks isARepeat.
void logKey(id, SEL cmd, NSEvent* e)
{
    std::string chars;
    for (char16_t c : e->characters)
        chars += c < 0x80 ? char(c) : '?';
    s_log.push_back(std::string(sel_getName(cmd)) + " " + std::to_string(e->keyCode) + " " + chars + (e->isARepeat ? " repeat" : ""));
}
void logItem(id, SEL, id item) { s_log.push_back("item " + menuItemTitle(item)); }
// Returned for acceptsFirstResponder, so the view can become first responder and receive key
// events.
BOOL yes(id, SEL) { return YES; }

// The static initializer builds and registers the subclass once; later calls and tests reuse the
// same class.
Class viewClass()
{
    static Class const c = [] {
        Class cls = objc_allocateClassPair(objc::getClass("NSView"), "X11InputTestView", 0);
        for (char const* sel : {"mouseDown:", "mouseUp:", "rightMouseDown:", "rightMouseUp:"})
            objc::addMethod(cls, selector(sel), &logButton);
        for (char const* sel : {"keyDown:", "keyUp:"})
            objc::addMethod(cls, selector(sel), &logKey);
        objc::addMethod(cls, selector("acceptsFirstResponder"), &yes);
        objc::addMethod(cls, selector("perform:"), &logItem);
        objc_registerClassPair(cls);
        return cls;
    }();
    return c;
}

// Order-insensitive: true if any logged line matches exactly.
bool logged(std::string const& line) { return std::find(s_log.begin(), s_log.end(), line) != s_log.end(); }

TEST(X11Input, XdotoolClicksTypesAndUsesTheMenuStrip)
{
    test::PrivateXServer server;
    if (server.display().empty())
        GTEST_SKIP() << "Xvfb is not installed";
    test::ScopedDisplay display(server.display());
    ASSERT_TRUE(selectWindowSystem("x11"));
    ensureAppKit();
    send<id>(objc::getClass("NSApplication"), selector("sharedApplication"));
    s_log.clear();
    // Cocoa's y grows upwards from the screen's bottom, so a 150-high frame at top - 200 - 150 has
    // its top 200 pixels below the screen top; with x 300, the screen point (350, 240) is client
    // point (50, 40).
    CGFloat const top = primaryScreenTop();
    id window = send<id>(send<id>(objc::getClass("NSWindow"), selector("alloc")), selector("initWithContentRect:styleMask:backing:defer:"),
        NSMakeRect(300, top - 200 - 150, 300, 150), NSUInteger(7), NSUInteger(NSBackingStoreBuffered), BOOL(YES));
    id view = send<id>(send<id>(viewClass(), selector("alloc")), selector("initWithFrame:"), NSMakeRect(0, 0, 300, 150));
    send(send<id>(window, selector("contentView")), selector("addSubview:"), view);
    // The superview now holds the view, so this reference is given up.
    send(view, selector("release"));

    foundation::CFStringRef empty = foundation::CFStringCreateWithCString(nullptr, "", foundation::kCFStringEncodingUTF8);
    foundation::CFStringRef title = foundation::CFStringCreateWithCString(nullptr, "Say hello", foundation::kCFStringEncodingUTF8);
    foundation::CFStringRef key = foundation::CFStringCreateWithCString(nullptr, "h", foundation::kCFStringEncodingUTF8);
    id mainMenu = send<id>(send<id>(objc::getClass("NSMenu"), selector("alloc")), selector("initWithTitle:"), empty);
    id appMenu = send<id>(send<id>(objc::getClass("NSMenu"), selector("alloc")), selector("initWithTitle:"), empty);
    id item = send<id>(send<id>(objc::getClass("NSMenuItem"), selector("alloc")), selector("initWithTitle:action:keyEquivalent:"), title,
        selector("perform:"), key);
    send(item, selector("setTarget:"), view);
    send(appMenu, selector("addItem:"), item);
    id appItem = send<id>(send<id>(objc::getClass("NSMenuItem"), selector("alloc")), selector("initWithTitle:action:keyEquivalent:"), empty,
        static_cast<SEL>(nullptr), empty);
    send(appItem, selector("setSubmenu:"), appMenu);
    send(mainMenu, selector("addItem:"), appItem);
    // Released once the menus hold them; mainMenu itself is kept until the end of the test.
    for (id o : {item, appItem, appMenu})
        send(o, selector("release"));
    for (foundation::CFStringRef s : {empty, title, key})
        foundation::CFRelease(s);
    send(NSApp(), selector("setMainMenu:"), mainMenu);

    send(window, selector("setFrameOrigin:"), NSPoint{300, top - 200 - 150});
    send(window, selector("makeKeyAndOrderFront:"), id(nil));
    // Input goes to the key window, so nothing is sent until the window has become key.
    ASSERT_TRUE(test::spinUntil([&] { return send<BOOL>(window, selector("isKeyWindow")); }));

    // A double click at client (50, 40), then a right click.
    ASSERT_TRUE(test::xdotool({"mousemove", "--sync", "350", "240", "click", "--repeat", "2", "--delay", "50", "1", "click", "3"}));
    // Six entries are expected: down and up for each of the two left clicks and for the right
    // click.
    EXPECT_TRUE(test::spinUntil([] { return s_log.size() >= 6; }));
    EXPECT_EQ(s_log, (std::vector<std::string>{"mouseDown: 50 1", "mouseUp: 50 1", "mouseDown: 50 2", "mouseUp: 50 2",
                         "rightMouseDown: 50 1", "rightMouseUp: 50 1"}));

    // A typed key reaches the first responder (the view, which took the click).
    s_log.clear();
    ASSERT_TRUE(test::xdotool({"key", "a"}));
    // keyUp comes last, so waiting for it means keyDown has been logged already; key code 0
    // matches the a key case above.
    EXPECT_TRUE(test::spinUntil([] { return logged("keyUp: 0 a"); }));
    EXPECT_TRUE(logged("keyDown: 0 a"));

    // Ctrl+H is the item's Command-H.
    s_log.clear();
    // Ctrl maps to Command, so ctrl+h matches the item's key equivalent h.
    ASSERT_TRUE(test::xdotool({"key", "ctrl+h"}));
    EXPECT_TRUE(test::spinUntil([] { return logged("item Say hello"); }));

    // The strip: its first title opens the application menu, whose item is clicked.
    s_log.clear();
    PixelRect const t = menuStripTitleRect(0);
    // Clicks the centre of the first title, which opens the application menu's pop-up.
    ASSERT_TRUE(test::xdotool({"mousemove", "--sync", std::to_string((t.left + t.right) / 2), std::to_string((t.top + t.bottom) / 2), "click", "1"}));
    // A non-empty item rectangle means the pop-up is showing.
    ASSERT_TRUE(test::spinUntil([] { return !menuPopupItemRect(0).empty(); }));
    PixelRect const r = menuPopupItemRect(0);
    // The pop-up sits below the strip, at the title's left edge.
    ASSERT_TRUE(test::xdotool({"mousemove", "--sync", std::to_string(t.left + (r.left + r.right) / 2), std::to_string(24 + (r.top + r.bottom) / 2), "click", "1"}));
    EXPECT_TRUE(test::spinUntil([] { return logged("item Say hello"); }));
    // Choosing an item closes the pop-up, so its item rectangle is empty again.
    EXPECT_TRUE(menuPopupItemRect(0).empty());

    // The main menu is detached before its last reference goes; the run loop then runs once
    // without waiting so the window's close is processed.
    send(NSApp(), selector("setMainMenu:"), id(nil));
    send(mainMenu, selector("release"));
    send(window, selector("close"));
    foundation::RunLoop::main().runMode(foundation::kCFRunLoopDefaultMode, platform::darwin::now(), false);
    // The connection to the private server closes before the server goes.
    ASSERT_TRUE(selectWindowSystem("headless"));
}

} // namespace
} // namespace platform::appkit::x11
