/*
 * Exercises the menu classes and the menu strip on the headless window system. A target class
 * built at run time logs every perform, validation and menuWillOpen: into s_log, and the tests
 * check that log for which item ran and in what order. SetUp builds the same MainMenu each time,
 * with an Apple submenu (Save, Keypad five, Next, a separator, Quit) and a Help submenu (Guide).
 * The strip tests inject clicks and keys into headless windows and turn the main run loop so
 * deferred pop-up work runs.
 */
#include "platform/appkit/menu/MenuStrip.h"
#include "platform/appkit/menu/NSMenu.h"

#include "platform/appkit/headless/HeadlessWindowSystem.h"
#include "platform/carbon/keyboard/VirtualKeys.h"
#include "platform/foundation/runloop/RunLoop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace platform::appkit {
namespace {

using objc::selector;
using objc::send;
using Kind = NativeInputEvent::Kind;

// Shared log of target callbacks; SetUp clears it, and tests clear it between steps.
std::vector<std::string> s_log;
// Stays false in these tests, so Guide always validates as disabled.
bool s_guideEnabled = false;

void perform(id, SEL, id item) { s_log.push_back("perform " + menuItemTitle(item)); }
BOOL validate(id, SEL, id item)
{
    s_log.push_back("validate " + menuItemTitle(item));
    // Every item but Guide validates as enabled.
    return menuItemTitle(item) == "Guide" ? (s_guideEnabled ? YES : NO) : YES;
}
void willOpen(id, SEL, id menu) { s_log.push_back("open " + menuTitle(menu)); }

Class targetClass()
{
    // Built and registered once per process; later calls return the same class.
    static Class const c = [] {
        Class cls = objc_allocateClassPair(objc::getClass("NSObject"), "MenuTestTarget", 0);
        objc::addMethod(cls, selector("perform:"), &perform);
        objc::addMethod(cls, selector("validateMenuItem:"), &validate);
        objc::addMethod(cls, selector("menuWillOpen:"), &willOpen);
        objc_registerClassPair(cls);
        return cls;
    }();
    return c;
}

// The caller owns the returned string.
foundation::CFStringRef str(char const* text) { return foundation::CFStringCreateWithCString(nullptr, text, foundation::kCFStringEncodingUTF8); }

id newMenu(char const* title)
{
    foundation::CFStringRef t = str(title);
    // initWithTitle: takes its own reference to the title, so the local one is released.
    id menu = send<id>(send<id>(objc::getClass("NSMenu"), selector("alloc")), selector("initWithTitle:"), t);
    foundation::CFRelease(t);
    return menu;
}

// Adds an item with the perform: action and returns it without an owned reference: after the
// release, the menu's retain keeps it, so the pointer stays valid while the item is in the menu.
id addItem(id menu, char const* title, char const* key, NSUInteger mask, id target)
{
    foundation::CFStringRef t = str(title), k = str(key);
    id item = send<id>(send<id>(objc::getClass("NSMenuItem"), selector("alloc")), selector("initWithTitle:action:keyEquivalent:"), t,
        selector("perform:"), k);
    foundation::CFRelease(t);
    foundation::CFRelease(k);
    send(item, selector("setKeyEquivalentModifierMask:"), mask);
    send(item, selector("setTarget:"), target);
    send(menu, selector("addItem:"), item);
    send(item, selector("release"));
    return item;
}

// The same single character serves as both characters and charactersIgnoringModifiers.
NSEvent keyDown(char16_t c, NSUInteger flags)
{
    NSEvent e;
    e.type = NSEventTypeKeyDown;
    e.characters = e.charactersIgnoringModifiers = std::u16string(1, c);
    e.modifierFlags = flags;
    return e;
}

class MenuTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(selectWindowSystem("headless"));
        ensureAppKit();
        send<id>(objc::getClass("NSApplication"), selector("sharedApplication"));
        s_log.clear();
        // Item order in the Apple menu matters: the tests expect the separator at index 3 and
        // click Quit as pop-up row 4.
        target = send<id>(send<id>(targetClass(), selector("alloc")), selector("init"));
        main = newMenu("MainMenu");
        id app = newMenu("Apple");
        addItem(app, "Save", "S", NSEventModifierFlagCommand, target);
        addItem(app, "Keypad five", "5", NSEventModifierFlagCommand | NSEventModifierFlagNumericPad, target);
        addItem(app, "Next", std::string(1, char(0)).c_str(), NSEventModifierFlagCommand, target);
        send(app, selector("addItem:"), send<id>(objc::getClass("NSMenuItem"), selector("separatorItem")));
        quit = addItem(app, "Quit", "q", NSEventModifierFlagCommand, target);
        id help = newMenu("Help");
        send(help, selector("setDelegate:"), target);
        addItem(help, "Guide", "g", NSEventModifierFlagCommand | NSEventModifierFlagOption, target);
        // Main menu items need no key or target; each gets its submenu after being added, so that
        // submenu's supermenu becomes MainMenu.
        id appItem = addItem(main, "Apple", "", 0, nil);
        send(appItem, selector("setSubmenu:"), app);
        id helpItem = addItem(main, "Help", "", 0, nil);
        send(helpItem, selector("setSubmenu:"), help);
        // The items now retain the submenus, so SetUp's own references are released.
        send(app, selector("release"));
        send(help, selector("release"));
    }
    void TearDown() override
    {
        // Removing the main menu first destroys the strip and any pop-up before the menus are
        // released.
        send(NSApp(), selector("setMainMenu:"), id(nil));
        send(main, selector("release"));
        send(target, selector("release"));
    }
    // Runs the main run loop in the default mode with a deadline of now, so work queued with
    // perform, such as a pop-up's dismiss-then-perform, gets to run.
    void turn() { foundation::RunLoop::main().runMode(foundation::kCFRunLoopDefaultMode, platform::darwin::now(), false); }
    // Clicks the centre of r, so {10, 0, 70, 24} gives (40, 12), then turns the loop twice so work
    // queued during the first turn also runs.
    void click(headless::HeadlessWindow* w, PixelRect r)
    {
        NativeInputEvent e;
        e.kind = Kind::ButtonDown;
        e.x = (r.left + r.right) / 2;
        e.y = (r.top + r.bottom) / 2;
        headless::HeadlessWindowSystem::current()->injectInput(*w, e);
        turn();
        turn();
    }
    headless::HeadlessWindow* window(char const* title) { return headless::HeadlessWindowSystem::current()->window(title); }

    id target = nil;
    id main = nil;
    id quit = nil;
};

// Each case sends one key-down to the main menu and expects either no item performed or the named
// one.
TEST_F(MenuTest, KeyEquivalentsMatchCharacterAndModifiers)
{
    struct Case {
        char16_t c;
        NSUInteger flags;
        char const* performed;
    };
    // 'Q' with Command still finds Quit because letters compare case-blind; 's' with Command
    // misses Save because its upper-case key demands Shift; '5' needs the numeric-pad flag that
    // Keypad five carries.
    Case const cases[] = {
        {u'q', NSEventModifierFlagCommand, "perform Quit"},
        {u'Q', NSEventModifierFlagCommand, "perform Quit"}, // Caps Lock: the letter still matches
        {u'q', NSEventModifierFlagCommand | NSEventModifierFlagShift, nullptr},
        {u'q', 0, nullptr},
        {u'q', NSEventModifierFlagControl, nullptr},
        {u'S', NSEventModifierFlagCommand | NSEventModifierFlagShift, "perform Save"},
        {u's', NSEventModifierFlagCommand, nullptr},
        {u'5', NSEventModifierFlagCommand | NSEventModifierFlagNumericPad, "perform Keypad five"},
        {u'5', NSEventModifierFlagCommand, nullptr},
        {u'g', NSEventModifierFlagCommand | NSEventModifierFlagOption, nullptr}, // disabled by its target
    };
    for (Case const& c : cases) {
        s_log.clear();
        NSEvent e = keyDown(c.c, c.flags);
        bool const done = send<BOOL>(main, selector("performKeyEquivalent:"), &e);
        EXPECT_EQ(done, c.performed != nullptr) << char(c.c) << " " << c.flags;
        if (c.performed) {
            EXPECT_EQ(s_log.back(), c.performed);
        }
    }
}

TEST_F(MenuTest, ItemsAndShortcutTexts)
{
    // The Apple menu is the submenu of the first main menu item.
    id app = send<id>(send<id>(main, selector("itemAtIndex:"), NSInteger(0)), selector("submenu"));
    EXPECT_EQ(send<NSInteger>(app, selector("numberOfItems")), 5);
    EXPECT_EQ(send<id>(quit, selector("menu")), app);
    EXPECT_EQ(send<id>(app, selector("supermenu")), main);
    EXPECT_EQ(menuItemShortcutText(quit), "Ctrl+Q");
    EXPECT_EQ(menuItemShortcutText(send<id>(app, selector("itemAtIndex:"), NSInteger(0))), "Ctrl+Shift+S");
    EXPECT_TRUE(send<BOOL>(send<id>(app, selector("itemAtIndex:"), NSInteger(3)), selector("isSeparatorItem")));
    // An index past the five items gives nil.
    EXPECT_EQ(send<id>(app, selector("itemAtIndex:"), NSInteger(9)), nil);
}

TEST_F(MenuTest, TheStripOpensValidatesAndPerforms)
{
    send(NSApp(), selector("setMainMenu:"), main);
    turn();
    headless::HeadlessWindow* strip = window(kMenuStripTitle);
    ASSERT_NE(strip, nullptr);
    EXPECT_TRUE(strip->visible());
    EXPECT_EQ(strip->client().top, 0);

    // Help opens its pop-up: the delegate hears of it and the items are validated first.
    click(strip, menuStripTitleRect(1));
    ASSERT_NE(window(kMenuPopupTitle), nullptr);
    EXPECT_EQ(s_log, (std::vector<std::string>{"open Help", "validate Guide"}));
    // A disabled item does nothing; Escape closes.
    click(window(kMenuPopupTitle), menuPopupItemRect(0));
    // The disabled Guide row is not chosen, and a click inside the pop-up keeps it open, so
    // nothing is added to the log.
    EXPECT_EQ(s_log.size(), 2u);
    // Escape reaches the pop-up, whose dismissal runs on the following turns.
    headless::HeadlessWindowSystem::current()->injectKeyDown(*window(kMenuPopupTitle), carbon::kVK_Escape, u"\x1b");
    turn();
    turn();
    EXPECT_EQ(window(kMenuPopupTitle), nullptr);

    // The application menu: clicking Quit closes the pop-up and performs the item.
    s_log.clear();
    click(strip, menuStripTitleRect(0));
    ASSERT_NE(window(kMenuPopupTitle), nullptr);
    // Row 4 is Quit; row 3 is the separator.
    click(window(kMenuPopupTitle), menuPopupItemRect(4));
    EXPECT_EQ(window(kMenuPopupTitle), nullptr);
    EXPECT_EQ(s_log.back(), "perform Quit");

    // A click outside the pop-up only closes it.
    s_log.clear();
    click(strip, menuStripTitleRect(0));
    ASSERT_NE(window(kMenuPopupTitle), nullptr);
    // In pop-up coordinates the centre (-45, -45) lies outside the window, which dismisses without
    // choosing an item.
    click(window(kMenuPopupTitle), PixelRect{-50, -50, -40, -40});
    EXPECT_EQ(window(kMenuPopupTitle), nullptr);
    EXPECT_TRUE(std::none_of(s_log.begin(), s_log.end(), [](std::string const& s) { return s.rfind("perform", 0) == 0; }));

    // Without a main menu the strip goes.
    send(NSApp(), selector("setMainMenu:"), id(nil));
    // Clearing the main menu destroys the strip window at once, without a run-loop turn.
    EXPECT_EQ(window(kMenuStripTitle), nullptr);
}

// A Command+q typed into an ordinary application window has to end in Quit being performed.
TEST_F(MenuTest, KeyEquivalentsReachTheMenuFromAWindow)
{
    send(NSApp(), selector("setMainMenu:"), main);
    CGFloat const top = primaryScreenTop();
    id w = send<id>(send<id>(objc::getClass("NSWindow"), selector("alloc")), selector("initWithContentRect:styleMask:backing:defer:"),
        NSMakeRect(100, top - 300, 200, 200), NSUInteger(7), NSUInteger(NSBackingStoreBuffered), BOOL(YES));
    send(w, selector("makeKeyAndOrderFront:"), id(nil));
    turn();
    // The window just ordered front is the last one the headless system created.
    headless::HeadlessWindow* native = headless::HeadlessWindowSystem::current()->windows().back();
    NativeInputEvent e;
    e.kind = Kind::KeyDown;
    e.keyCode = 12;
    e.characters = e.charactersIgnoringModifiers = u"q";
    e.modifierFlags = NSEventModifierFlagCommand;
    headless::HeadlessWindowSystem::current()->injectInput(*native, e);
    turn();
    EXPECT_EQ(s_log.back(), "perform Quit");
    // The window is closed and the loop turned before TearDown removes the main menu.
    send(w, selector("close"));
    turn();
}

} // namespace
} // namespace platform::appkit
