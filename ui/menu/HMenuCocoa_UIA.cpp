/*
 * Builds and fills the native menus of HMenu, HMenuBar and HPopupMenu by Objective-C messages.
 * Command items carry their command id as tag, and a shortcut becomes a key equivalent plus
 * modifier mask and is recorded in s_mapCommandShortcuts. The application menu is built on first
 * request and then shared by every menu bar and by the Preferences item, which goes into it rather
 * than into the calling menu. Quit and About only record Command-Q, as that menu already holds
 * both items.
 */
#include "ui/menu/HMenu.h"

#include "gp/string/NSStringRef.h"
#include "platform/appkit/event/NSEvent.h"
#include "platform/appkit/menu/NSMenu.h"
#include "platform/foundation/bundle/Bundle.h"
#include "ui/app/Application.h"
#include "ui/keyboard/KeyCodes.h"
#include "ui/menu/ZVCocoaMenu_UIA_COCOA.h"

#include <boost/filesystem/path.hpp>

#include <cwctype>
#include <memory>
#include <string>

namespace ZV::UIA {

std::map<u32, int> HMenu::s_mapCommandShortcuts;

namespace {

using namespace platform::appkit;
using platform::objc::selector;
using platform::objc::send;
using ZV::GP::NSStringRef;

bool s_started = false;
id s_applicationMenu = nullptr; // kept for the life of the process

// Windows-style titles mark the access key with "&": the first "&" goes, and the search goes on
// after the character that followed it, so "&&" leaves one "&".
std::string makeTitleString(ZV::GP::CharSequence<char> const& title)
{
    std::string text = title.str();
    // Trace of "&&&x": the "&" at 0 goes, leaving "&&x"; the search resumes at 1 and removes that
    // "&", leaving "&x", then resumes at 2, past the last "&". A lone "&" gives an empty title.
    for (std::size_t at = text.find('&'); at != std::string::npos; at = text.find('&', at + 1))
        text.erase(at, 1);
    return text;
}

// Sends a message whose one argument is a string made from the text.
void sendString(id object, char const* sel, std::string const& text)
{
    NSStringRef s;
    s.createWith(text, true);
    send(object, selector(sel), s.get());
}

void sendCharacter(id object, char const* sel, char16_t c)
{
    NSStringRef s;
    auto const unit = static_cast<platform::foundation::unichar>(c);
    s.assign(platform::foundation::NSStringInitWithCharacters(&unit, 1), false);
    send(object, selector(sel), s.get());
}

// The alloc/init result is owned by the caller; insertItem gives that reference up.
id newItem(std::string const& title, SEL action, std::string const& key)
{
    NSStringRef t, k;
    t.createWith(title, true);
    k.createWith(key, true);
    return send<id>(send<id>(platform::objc::getClass("NSMenuItem"), selector("alloc")), selector("initWithTitle:action:keyEquivalent:"),
        t.get(), action, k.get());
}

// Releases the caller's reference once the menu holds the item, so every item passed here must be
// one the caller owns.
void insertItem(id menu, id item, long index)
{
    send(menu, selector("insertItem:atIndex:"), item, index);
    send(item, selector("release"));
}

void addSeparator(id menu, long index)
{
    // separatorItem is not owned by the caller, so it is inserted without a release.
    id separator = send<id>(platform::objc::getClass("NSMenuItem"), selector("separatorItem"));
    send(menu, selector("insertItem:atIndex:"), separator, index);
}

long itemCount(id menu) { return send<long>(menu, selector("numberOfItems")); }

// The main bundle: the bundle that holds the executable; null outside a bundle.
std::unique_ptr<platform::foundation::Bundle> mainBundle()
{
    std::string const exe = platform::foundation::executablePath();
    // The last "/Contents/MacOS/" marks the bundle:
    // "/tmp/a/Updater.app/Contents/MacOS/zv_ui_tests" gives "/tmp/a/Updater.app"; an executable
    // outside a bundle gives null.
    std::size_t const at = exe.rfind("/Contents/MacOS/");
    return at == std::string::npos ? nullptr : platform::foundation::Bundle::create(exe.substr(0, at));
}

// The application's name: CFBundleName of the main bundle, else the executable's name.
std::string applicationName(platform::foundation::Bundle const* bundle)
{
    if (bundle)
        if (auto name = bundle->infoValue("CFBundleName"))
            return *name;
    // Without a bundle or its CFBundleName the executable's file name is used, e.g. "zv_ui_tests".
    return boost::filesystem::path(platform::foundation::executablePath()).filename().string();
}

// A word of the application menu in the user's language: the main bundle's translation in its
// default table, else the English word itself.
std::string localized(platform::foundation::Bundle const* bundle, char const* word)
{
    return bundle ? bundle->localizedString(word, "", "") : word;
}

id commandItem(std::string const& title, int tag, char16_t key)
{
    id item = COCOA::MenuItem::create();
    sendString(item, "setTitle:", title);
    send(item, selector("setTag:"), long{tag});
    // A key of 0 leaves the key equivalent the item was created with.
    if (key)
        sendCharacter(item, "setKeyEquivalent:", key);
    return item;
}

// Lays out nine items at indices 0 to 8: About, separator, Services, separator, Hide, Hide Others,
// Show All, separator, Quit; a later Preferences insertion at index 2 moves Services and all below
// it down by two.
id buildApplicationMenu()
{
    id menu = COCOA::Menu::create(nullptr);
    sendString(menu, "setTitle:", "Apple");
    std::unique_ptr<platform::foundation::Bundle> const bundle = mainBundle();
    std::string const name = applicationName(bundle.get());
    auto const word = [&bundle](char const* english) { return localized(bundle.get(), english); };
    id app = NSApp();

    // About and Quit are tagged command items, so choosing them goes through the application's
    // command events; the Hide items below target NSApp directly and send no event.
    insertItem(menu, commandItem(word("About") + " " + name, static_cast<int>(kCommandAbout), 0), 0);
    addSeparator(menu, 1);

    std::string const services = word("Services");
    id servicesItem = newItem(services, nullptr, "");
    id servicesMenu = send<id>(send<id>(platform::objc::getClass("NSMenu"), selector("alloc")), selector("init"));
    sendString(servicesMenu, "setTitle:", services);
    send(servicesItem, selector("setSubmenu:"), servicesMenu);
    // Handing the submenu to NSApp makes it the system's Services menu.
    send(app, selector("setServicesMenu:"), servicesMenu);
    send(servicesMenu, selector("release")); // the item holds it, as the autoreleased menu of Cocoa
    insertItem(menu, servicesItem, 2);
    addSeparator(menu, 3);

    id hide = newItem(word("Hide") + " " + name, selector("hide:"), "h");
    send(hide, selector("setTarget:"), app);
    insertItem(menu, hide, 4);
    id hideOthers = newItem(word("Hide Others"), selector("hideOtherApplications:"), "h");
    // Command-Option-H; Hide gets no mask call and keeps the item's default Command mask.
    send(hideOthers, selector("setKeyEquivalentModifierMask:"), NSUInteger{NSEventModifierFlagCommand | NSEventModifierFlagOption});
    send(hideOthers, selector("setTarget:"), app);
    insertItem(menu, hideOthers, 5);
    id showAll = newItem(word("Show All"), selector("unhideAllApplications:"), "");
    send(showAll, selector("setTarget:"), app);
    insertItem(menu, showAll, 6);
    addSeparator(menu, 7);

    insertItem(menu, commandItem(word("Quit") + " " + name, static_cast<int>(kCommandQuit), u'q'), 8);
    return menu;
}

// The key equivalent of a shortcut: its character and the modifier mask.
struct KeyEquivalent {
    char16_t character;
    NSUInteger mask;
};

// Modifier bits map one to one onto AppKit flags and the keypad bit adds the numeric-pad flag;
// Shift decides the character's case: 0x53 | Command | Shift gives "S" with mask 0x120000, without
// Shift "s" with 0x100000.
KeyEquivalent keyEquivalentOf(u32 shortcut)
{
    NSUInteger mask = 0;
    if (shortcut & kModifierCommand)
        mask |= NSEventModifierFlagCommand;
    if (shortcut & kKeyKeypad)
        mask |= NSEventModifierFlagNumericPad;
    auto c = static_cast<char16_t>(shortcut & 0xFFFF);
    if (shortcut & kModifierShift) {
        mask |= NSEventModifierFlagShift;
        c = static_cast<char16_t>(std::towupper(c));
    } else {
        c = static_cast<char16_t>(std::towlower(c));
    }
    if (shortcut & kModifierControl)
        mask |= NSEventModifierFlagControl;
    if (shortcut & kModifierOption)
        mask |= NSEventModifierFlagOption;

    u32 const key = shortcut & kKeyMask;
    // F1 to F12 map onto NSF1FunctionKey and up with the function flag: kKeyF1 + 4 gives U+F708.
    if (key >= kKeyF1 && key <= kKeyF12)
        return {static_cast<char16_t>(NSF1FunctionKey + (key - kKeyF1)), mask | NSEventModifierFlagFunction};
    // Keypad codes skip the switch and keep their character, so keypad 5 stays '5' with the
    // numeric-pad flag.
    if (!(shortcut & kKeyKeypad)) {
        switch (key) {
        case kKeyEscape: return {0x1B, mask};
        case kKeyBackspace: return {0x08, mask};
        case kKeyTab: return {0x09, mask};
        case kKeyReturn: return {0x0D, mask};
        case kKeyInsert: return {NSInsertFunctionKey, mask};
        case kKeyDelete: return {NSDeleteFunctionKey, mask};
        case kKeyHome: return {NSHomeFunctionKey, mask};
        case kKeyEnd: return {NSEndFunctionKey, mask};
        case kKeyPageUp: return {NSPageUpFunctionKey, mask};
        case kKeyPageDown: return {NSPageDownFunctionKey, mask};
        case kKeyUp: return {NSUpArrowFunctionKey, mask};
        case kKeyDown: return {NSDownArrowFunctionKey, mask};
        case kKeyLeft: return {NSLeftArrowFunctionKey, mask};
        case kKeyRight: return {NSRightArrowFunctionKey, mask};
        case kKeyClear: return {NSClearLineFunctionKey, mask};
        default: break;
        }
    }
    // Any other key uses its low 16 bits, case-adjusted above, as the character.
    return {c, mask};
}

} // namespace

bool HMenu::globalInit()
{
    s_started = true;
    return true;
}

void HMenu::globalDeinit() { s_started = false; }

int HMenu::insertCommandAt(int index, ZV::GP::CharSequence<char> const& title, int command, u32 state, u32 shortcut)
{
    // A negative index appends; the index computed here is what the caller gets back, even when
    // nothing goes into this menu.
    if (index < 0)
        index = static_cast<int>(itemCount(m_menu));
    // Both commands record Command-Q as Quit and insert nothing.
    if (command == static_cast<int>(kCommandQuit) || command == static_cast<int>(kCommandAbout)) {
        s_mapCommandShortcuts[u32{'Q'} | kModifierCommand] = static_cast<int>(kCommandQuit);
        return index;
    }
    if (command == static_cast<int>(kCommandPreferences)) {
        id appMenu = HMenuBar::getApplicationMenu().getNSMenu();
        // Separator first, then the item at the same index, so the item sits at 2 and the new
        // separator at 3, right below About and its separator.
        addSeparator(appMenu, 2);
        id item = COCOA::MenuItem::create();
        sendString(item, "setTitle:", makeTitleString(title));
        sendString(item, "setKeyEquivalent:", ",");
        send(item, selector("setTag:"), long{command});
        insertItem(appMenu, item, 2);
        s_mapCommandShortcuts[u32{','} | kModifierCommand] = command;
        return index;
    }
    id item = COCOA::MenuItem::create();
    // On failure nothing is inserted and no shortcut is recorded.
    if (!item)
        return index;
    sendString(item, "setTitle:", makeTitleString(title));
    send(item, selector("setTag:"), long{command});
    // state 1 gives a disabled item, 2 a checked one, 3 both.
    send(item, selector("setEnabled:"), BOOL((state & 1) == 0));
    send(item, selector("setState:"), long{(state & 2) ? NSControlStateValueOn : NSControlStateValueOff});
    if (shortcut != 0) {
        KeyEquivalent const equivalent = keyEquivalentOf(shortcut);
        sendCharacter(item, "setKeyEquivalent:", equivalent.character);
        send(item, selector("setKeyEquivalentModifierMask:"), equivalent.mask);
        // A later item with the same shortcut replaces the earlier command in the map.
        s_mapCommandShortcuts[shortcut] = command;
    } else {
        sendString(item, "setKeyEquivalent:", "");
        send(item, selector("setKeyEquivalentModifierMask:"), NSUInteger{0});
    }
    insertItem(m_menu, item, index);
    return index;
}

int HMenu::insertSubMenuAt(int index, ZV::GP::CharSequence<char> const& title, HPopupMenu const& popup)
{
    id sub = popup.getNSMenu();
    // A pop-up without native menu or without items is refused before the index is computed.
    if (!sub || itemCount(sub) == 0)
        return -1;
    if (index < 0)
        index = static_cast<int>(itemCount(m_menu));
    id item = COCOA::MenuItem::create();
    std::string const text = makeTitleString(title);
    sendString(item, "setTitle:", text);
    // The submenu takes its item's cleaned title, e.g. "Help" from "&Help".
    sendString(sub, "setTitle:", text);
    send(item, selector("setSubmenu:"), sub);
    insertItem(m_menu, item, index);
    return index;
}

bool HMenu::getItemEnabledId(int command) const
{
    id item = send<id>(m_menu, selector("itemWithTag:"), long{command});
    return item && send<BOOL>(item, selector("isEnabled"));
}

bool HMenuBar::create()
{
    // With the application as event target, command, validation and opening events of this bar,
    // and of target-less menus under it, reach the application.
    m_menu = COCOA::Menu::create(Application::getApplication());
    if (!m_menu)
        return false;
    sendString(m_menu, "setTitle:", "MainMenu");
    id appItem = COCOA::MenuItem::create();
    sendString(appItem, "setTitle:", "Apple");
    id appMenu = getApplicationMenu().getNSMenu();
    send(appItem, selector("setSubmenu:"), appMenu);
    insertItem(m_menu, appItem, 0);
    // Registers the shared application menu with NSApp as its Apple menu, through
    // performSelector:withObject:.
    send<id>(NSApp(), selector("performSelector:withObject:"), selector("setAppleMenu:"), appMenu);
    return true;
}

HMenu HMenuBar::getApplicationMenu()
{
    // Built on the first call and never released; every later call, and so every bar, gets the
    // same native menu.
    if (!s_applicationMenu)
        s_applicationMenu = buildApplicationMenu();
    return HMenu(s_applicationMenu);
}

} // namespace ZV::UIA
