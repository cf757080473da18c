// NSMenu and NSMenuItem.
#include "platform/appkit/menu/NSMenu.h"

#include "platform/appkit/core/Internal.h"
#include "platform/appkit/menu/MenuStrip.h"

#include <algorithm>
#include <cwctype>
#include <vector>

namespace platform::appkit {

namespace detail {

using foundation::CFStringRef;
using objc::selector;
using objc::send;

namespace {

// Filled by registerMenuMethods and used by the init and dealloc methods below to reach the
// superclass implementation, so registration has to run before any menu or item is initialised.
Class s_menuClass = Nil;
Class s_itemClass = Nil;

// State attached to each NSMenu object with setImpl and fetched with menuState. The items vector
// holds one retain per entry, taken in menuInsertItem and given back on removal or dealloc;
// supermenu and delegate are stored without a retain.
struct MenuState {
    CFStringRef title = nullptr; // owned
    std::vector<id> items; // retained
    id supermenu = nil;
    id delegate = nil;
};

// State attached to each NSMenuItem. title and keyEquivalent are never null once init has run,
// because assign turns a null string into a new empty one. modifierMask starts at Command, so an
// item created without setting a mask needs Command to match. menu is a back-pointer set by the
// owning menu and not retained; submenu holds a retain.
struct ItemState {
    CFStringRef title = nullptr; // owned
    CFStringRef keyEquivalent = nullptr; // owned
    NSUInteger modifierMask = NSEventModifierFlagCommand;
    SEL action = nullptr;
    id target = nil;
    NSInteger tag = 0;
    NSInteger state = 0;
    bool enabled = true;
    bool separator = false;
    id submenu = nil; // retained
    id menu = nil;
};

MenuState* menuState(id m) { return impl<MenuState>(m); }
ItemState* itemState(id i) { return impl<ItemState>(i); }

// Returns a reference the caller owns: s retained, or a newly created empty string when s is null.
CFStringRef copyString(CFStringRef s)
{
    return s ? static_cast<CFStringRef>(foundation::CFRetain(s)) : foundation::CFStringCreateWithCString(nullptr, "", foundation::kCFStringEncodingUTF8);
}
// Takes the new reference before releasing the old one, so assigning a slot its own current string
// keeps that string alive.
void assign(CFStringRef& slot, CFStringRef value)
{
    CFStringRef const old = slot;
    slot = copyString(value);
    if (old)
        foundation::CFRelease(old);
}

// Copies the string's UTF-16 code units, one char16_t per unit; a null string gives an empty
// result.
std::u16string units(CFStringRef s)
{
    if (!s)
        return {};
    std::u16string out(static_cast<std::size_t>(foundation::CFStringGetLength(s)), u'\0');
    foundation::CFStringGetCharacters(s, {0, static_cast<foundation::CFIndex>(out.size())}, reinterpret_cast<foundation::UniChar*>(out.data()));
    return out;
}

// The buffer holds four bytes per UTF-16 unit plus the terminator, which covers any UTF-8 encoding
// of the string; a failed conversion returns an empty string rather than a partial one.
std::string utf8(CFStringRef s)
{
    if (!s)
        return {};
    std::vector<char> buffer(static_cast<std::size_t>(foundation::CFStringGetLength(s)) * 4 + 1);
    if (!foundation::CFStringGetCString(s, buffer.data(), static_cast<foundation::CFIndex>(buffer.size()), foundation::kCFStringEncodingUTF8))
        return {};
    return buffer.data();
}

// --- NSMenu ---

id menuInitWithTitle(id self, SEL, CFStringRef title)
{
    // The superclass init runs first, and state is attached only when it returns an object; a null
    // title becomes an empty one through assign.
    self = objc::sendSuper<id>(s_menuClass, self, selector("init"));
    if (self) {
        auto* s = new MenuState;
        assign(s->title, title);
        setImpl(self, s);
    }
    return self;
}
id menuInit(id self, SEL) { return menuInitWithTitle(self, nullptr, nullptr); }

void menuDealloc(id self, SEL cmd)
{
    // Items can outlive the menu when something else retains them, so each item's menu
    // back-pointer is cleared before the menu's retain on it is dropped.
    if (MenuState* s = menuState(self)) {
        for (id item : s->items) {
            itemState(item)->menu = nil;
            send(item, selector("release"));
        }
        foundation::CFRelease(s->title);
        delete s;
        setImpl(self, nullptr);
    }
    objc::sendSuper(s_menuClass, self, cmd);
}

CFStringRef menuGetTitle(id self, SEL) { return menuState(self)->title; }
void menuSetTitle(id self, SEL, CFStringRef title)
{
    // Submenu titles are what the strip shows, so the change is reported; Strip::changed ignores
    // menus that are neither the main menu nor one of its direct submenus.
    assign(menuState(self)->title, title);
    menuStripChanged(self);
}

void menuInsertItem(id self, SEL, id item, NSInteger index)
{
    MenuState* s = menuState(self);
    ItemState* i = itemState(item);
    if (!i || i->menu)
        return; // AppKit refuses an item that is in a menu already
    // An out-of-range index is pulled into range rather than refused: with three items, index 9
    // becomes 3 (an append) and -2 becomes 0.
    index = std::clamp<NSInteger>(index, 0, static_cast<NSInteger>(s->items.size()));
    send(item, selector("retain"));
    s->items.insert(s->items.begin() + index, item);
    // Links both ways: the item learns its menu, and an attached submenu learns this menu as its
    // supermenu, which Strip::changed uses to decide whether to repaint.
    i->menu = self;
    if (i->submenu)
        menuState(i->submenu)->supermenu = self;
    menuStripChanged(self);
}
// Appends by inserting at the current item count.
void menuAddItem(id self, SEL, id item) { menuInsertItem(self, nullptr, item, static_cast<NSInteger>(menuState(self)->items.size())); }

void menuRemoveItemAtIndex(id self, SEL, NSInteger index)
{
    MenuState* s = menuState(self);
    // An out-of-range index is ignored. Otherwise the item's back-pointer is cleared before the
    // retain is dropped, so menuInsertItem will accept the item into a menu again.
    if (index < 0 || index >= static_cast<NSInteger>(s->items.size()))
        return;
    id item = s->items[static_cast<std::size_t>(index)];
    s->items.erase(s->items.begin() + index);
    itemState(item)->menu = nil;
    send(item, selector("release"));
    menuStripChanged(self);
}

NSInteger menuNumberOfItems(id self, SEL) { return static_cast<NSInteger>(menuState(self)->items.size()); }
id menuItemAtIndex(id self, SEL, NSInteger index)
{
    MenuState* s = menuState(self);
    return index >= 0 && index < static_cast<NSInteger>(s->items.size()) ? s->items[static_cast<std::size_t>(index)] : nil;
}
// Linear search in item order: the first item with the tag wins, and nil means none has it.
id menuItemWithTag(id self, SEL, NSInteger tag)
{
    for (id item : menuState(self)->items)
        if (itemState(item)->tag == tag)
            return item;
    return nil;
}
// Compares object pointers; -1 when the item is not in this menu.
NSInteger menuIndexOfItem(id self, SEL, id item)
{
    auto const& items = menuState(self)->items;
    auto it = std::find(items.begin(), items.end(), item);
    return it == items.end() ? -1 : static_cast<NSInteger>(it - items.begin());
}
id menuSupermenu(id self, SEL) { return menuState(self)->supermenu; }
// Stored without a retain; menuWillOpen sends it menuWillOpen: when a pop-up opens.
void menuSetDelegate(id self, SEL, id delegate) { menuState(self)->delegate = delegate; }
id menuDelegate(id self, SEL) { return menuState(self)->delegate; }
// Forwards to the item's setSubmenu:, so this menu itself plays no part in the change.
void menuSetSubmenuForItem(id, SEL, id submenu, id item) { send(item, selector("setSubmenu:"), submenu); }
// Adapts the C++ search result to an Objective-C BOOL.
BOOL menuPerformKeyEquivalentMethod(id self, SEL, NSEvent* event) { return menuPerformKeyEquivalent(self, event) ? YES : NO; }

// --- NSMenuItem ---

id itemInitWithTitle(id self, SEL, CFStringRef title, SEL action, CFStringRef key)
{
    // Same order as menuInitWithTitle: superclass init first, then state; a null title or key
    // becomes an empty string, and the modifier mask keeps its Command default.
    self = objc::sendSuper<id>(s_itemClass, self, selector("init"));
    if (self) {
        auto* s = new ItemState;
        assign(s->title, title);
        assign(s->keyEquivalent, key);
        s->action = action;
        setImpl(self, s);
    }
    return self;
}
id itemInit(id self, SEL) { return itemInitWithTitle(self, nullptr, nullptr, nullptr, nullptr); }

// Registered on the metaclass, so cls is the class object. The item is marked disabled as well as
// separator, and is returned autoreleased, so the caller owns no reference and addItem: supplies
// the one that keeps it.
id itemSeparator(id cls, SEL)
{
    id item = send<id>(send<id>(cls, selector("alloc")), selector("init"));
    itemState(item)->separator = true;
    itemState(item)->enabled = false;
    autorelease(item);
    return item;
}

void itemDealloc(id self, SEL cmd)
{
    // Detaches the submenu from this item's menu before dropping the retain on it, since the
    // submenu may be kept alive elsewhere.
    if (ItemState* s = itemState(self)) {
        if (s->submenu) {
            menuState(s->submenu)->supermenu = nil;
            send(s->submenu, selector("release"));
        }
        foundation::CFRelease(s->title);
        foundation::CFRelease(s->keyEquivalent);
        delete s;
        setImpl(self, nullptr);
    }
    objc::sendSuper(s_itemClass, self, cmd);
}

BOOL itemIsSeparator(id self, SEL) { return itemState(self)->separator ? YES : NO; }
CFStringRef itemTitle(id self, SEL) { return itemState(self)->title; }
void itemSetTitle(id self, SEL, CFStringRef title)
{
    assign(itemState(self)->title, title);
    // Reports the item's menu, which is nil while the item is in none; Strip::changed ignores nil.
    menuStripChanged(itemState(self)->menu);
}
SEL itemAction(id self, SEL) { return itemState(self)->action; }
void itemSetAction(id self, SEL, SEL action) { itemState(self)->action = action; }
id itemTarget(id self, SEL) { return itemState(self)->target; }
void itemSetTarget(id self, SEL, id target) { itemState(self)->target = target; }
NSInteger itemTag(id self, SEL) { return itemState(self)->tag; }
void itemSetTag(id self, SEL, NSInteger tag) { itemState(self)->tag = tag; }
BOOL itemIsEnabled(id self, SEL) { return itemState(self)->enabled ? YES : NO; }
void itemSetEnabled(id self, SEL, BOOL enabled) { itemState(self)->enabled = enabled != NO; }
NSInteger itemGetState(id self, SEL) { return itemState(self)->state; }
void itemSetState(id self, SEL, NSInteger state) { itemState(self)->state = state; }
CFStringRef itemKeyEquivalent(id self, SEL) { return itemState(self)->keyEquivalent; }
void itemSetKeyEquivalent(id self, SEL, CFStringRef key) { assign(itemState(self)->keyEquivalent, key); }
NSUInteger itemModifierMask(id self, SEL) { return itemState(self)->modifierMask; }
void itemSetModifierMask(id self, SEL, NSUInteger mask) { itemState(self)->modifierMask = mask; }
id itemSubmenu(id self, SEL) { return itemState(self)->submenu; }
BOOL itemHasSubmenu(id self, SEL) { return itemState(self)->submenu ? YES : NO; }
id itemMenu(id self, SEL) { return itemState(self)->menu; }
void itemSetSubmenu(id self, SEL, id submenu)
{
    ItemState* s = itemState(self);
    // Setting the same submenu again returns early; otherwise the release below could drop the
    // last reference to the very object being kept.
    if (s->submenu == submenu)
        return;
    // Retain the new submenu before releasing the old one, then point it at the item's menu. If
    // the item is not in a menu yet, its supermenu stays nil until menuInsertItem sets it; in the
    // tests the items are added to MainMenu first, so their submenus report MainMenu as supermenu.
    send(submenu, selector("retain"));
    if (s->submenu) {
        menuState(s->submenu)->supermenu = nil;
        send(s->submenu, selector("release"));
    }
    s->submenu = submenu;
    if (submenu)
        menuState(submenu)->supermenu = s->menu;
    menuStripChanged(s->menu);
}

// --- NSApplication's menu messages ---

struct AppMenus {
    // Set through NSApplication messages and kept without a retain.
    id services = nil;
    id apple = nil;
};
// Function-local static, created on first use and shared by every NSApplication receiver.
AppMenus& appMenus()
{
    static AppMenus s_menus;
    return s_menus;
}
void setServicesMenu(id, SEL, id menu) { appMenus().services = menu; }
id servicesMenu(id, SEL) { return appMenus().services; }
void setAppleMenu(id, SEL, id menu) { appMenus().apple = menu; }
// Backs hide: and the two related actions registered below: it accepts the sender and does
// nothing.
void ignoreSender(id, SEL, id) {}

// Key equivalents compare the modifiers that select a shortcut; Shift is implied by an upper-case
// key equivalent and also matches the shifted character of a key.
constexpr NSUInteger kShortcutModifiers = NSEventModifierFlagCommand | NSEventModifierFlagOption | NSEventModifierFlagControl;

// Both sides must be exactly one UTF-16 unit, and their Command, Option and Control bits must be
// equal. A NumericPad bit on the item is required in the event, though the event's bit alone does
// not block a match. Example: item 'S' with Command wants Shift because 'S' is upper case, so
// Command+Shift+'S' matches and Command+'s' does not; item 'q' matches Command+'Q' with no Shift
// flag, since neither side wants Shift and letters compare in lower case.
bool matches(ItemState const* item, NSEvent const* event)
{
    std::u16string const key = units(item->keyEquivalent);
    if (key.size() != 1 || event->charactersIgnoringModifiers.size() != 1)
        return false;
    char16_t const k = key[0];
    char16_t const c = event->charactersIgnoringModifiers[0];
    if ((item->modifierMask & kShortcutModifiers) != (event->modifierFlags & kShortcutModifiers))
        return false;
    if ((item->modifierMask & NSEventModifierFlagNumericPad) && !(event->modifierFlags & NSEventModifierFlagNumericPad))
        return false;
    bool const wantShift = (item->modifierMask & NSEventModifierFlagShift) || (std::iswupper(k) != 0);
    bool const hasShift = (event->modifierFlags & NSEventModifierFlagShift) != 0;
    // Letters compare case-blind, with the Shift state required to agree; testing both sides lets
    // an upper-case event character reach this branch too.
    if (std::iswalpha(k) || std::iswalpha(c)) {
        if (wantShift != hasShift)
            return false;
        return std::towlower(k) == std::towlower(c);
    }
    // Other characters: the key's own shifted character (Shift+1 gives "!") counts.
    return k == c && (!(item->modifierMask & NSEventModifierFlagShift) || hasShift);
}

} // namespace

// Walks the items in order, searching each submenu depth-first; an item with a submenu is never
// matched itself, and separators are skipped. The first match decides: its menuItemPerform result
// is returned, so a match that fails validation (Guide in the tests) ends the search with false
// instead of trying later items.
bool menuPerformKeyEquivalent(id menu, NSEvent* event)
{
    MenuState* s = menuState(menu);
    if (!s || !event || event->type != NSEventTypeKeyDown)
        return false;
    // Iterates over a copy, since a performed action may add or remove items of this menu.
    for (id item : std::vector<id>(s->items)) {
        ItemState* i = itemState(item);
        if (i->submenu) {
            if (menuPerformKeyEquivalent(i->submenu, event))
                return true;
        } else if (!i->separator && matches(i, event)) {
            return menuItemPerform(item);
        }
    }
    return false;
}

void registerMenuMethods()
{
    // Looks up the classes the methods attach to, filling the statics the init and dealloc methods
    // rely on.
    s_menuClass = classNamed("NSMenu");
    s_itemClass = classNamed("NSMenuItem");
    auto add = [](Class c, char const* sel, auto* fn) { objc::addMethod(c, selector(sel), fn); };
    Class m = s_menuClass;
    add(m, "init", &menuInit);
    add(m, "initWithTitle:", &menuInitWithTitle);
    add(m, "dealloc", &menuDealloc);
    add(m, "title", &menuGetTitle);
    add(m, "setTitle:", &menuSetTitle);
    add(m, "addItem:", &menuAddItem);
    add(m, "insertItem:atIndex:", &menuInsertItem);
    add(m, "removeItemAtIndex:", &menuRemoveItemAtIndex);
    add(m, "numberOfItems", &menuNumberOfItems);
    add(m, "itemAtIndex:", &menuItemAtIndex);
    add(m, "itemWithTag:", &menuItemWithTag);
    add(m, "indexOfItem:", &menuIndexOfItem);
    add(m, "supermenu", &menuSupermenu);
    add(m, "setDelegate:", &menuSetDelegate);
    add(m, "delegate", &menuDelegate);
    add(m, "setSubmenu:forItem:", &menuSetSubmenuForItem);
    add(m, "performKeyEquivalent:", &menuPerformKeyEquivalentMethod);
    Class i = s_itemClass;
    add(i, "init", &itemInit);
    add(i, "initWithTitle:action:keyEquivalent:", &itemInitWithTitle);
    // separatorItem goes on the metaclass so it answers as a class method.
    objc::addMethod(object_getClass(reinterpret_cast<id>(i)), selector("separatorItem"), &itemSeparator);
    add(i, "dealloc", &itemDealloc);
    add(i, "isSeparatorItem", &itemIsSeparator);
    add(i, "title", &itemTitle);
    add(i, "setTitle:", &itemSetTitle);
    add(i, "action", &itemAction);
    add(i, "setAction:", &itemSetAction);
    add(i, "target", &itemTarget);
    add(i, "setTarget:", &itemSetTarget);
    add(i, "tag", &itemTag);
    add(i, "setTag:", &itemSetTag);
    add(i, "isEnabled", &itemIsEnabled);
    add(i, "setEnabled:", &itemSetEnabled);
    add(i, "state", &itemGetState);
    add(i, "setState:", &itemSetState);
    add(i, "keyEquivalent", &itemKeyEquivalent);
    add(i, "setKeyEquivalent:", &itemSetKeyEquivalent);
    add(i, "keyEquivalentModifierMask", &itemModifierMask);
    add(i, "setKeyEquivalentModifierMask:", &itemSetModifierMask);
    add(i, "submenu", &itemSubmenu);
    add(i, "setSubmenu:", &itemSetSubmenu);
    add(i, "hasSubmenu", &itemHasSubmenu);
    add(i, "menu", &itemMenu);
    // NSApplication gets the menu-related messages; hide:, hideOtherApplications: and
    // unhideAllApplications: are accepted and do nothing.
    Class a = classNamed("NSApplication");
    add(a, "setServicesMenu:", &setServicesMenu);
    add(a, "servicesMenu", &servicesMenu);
    add(a, "setAppleMenu:", &setAppleMenu);
    add(a, "hide:", &ignoreSender);
    add(a, "hideOtherApplications:", &ignoreSender);
    add(a, "unhideAllApplications:", &ignoreSender);
}

} // namespace detail

// Both give an empty string for nil and otherwise convert the stored CFString to UTF-8.
std::string menuItemTitle(id item) { return item ? detail::utf8(detail::itemState(item)->title) : std::string(); }
std::string menuTitle(id menu) { return menu ? detail::utf8(detail::menuState(menu)->title) : std::string(); }

// Separators are never valid. A target that answers validateMenuItem: decides on its own,
// overriding the enabled flag; with no target, or one that does not answer, the enabled flag
// decides.
bool menuItemValidate(id item)
{
    detail::ItemState* s = detail::itemState(item);
    if (!s || s->separator)
        return false;
    SEL const validate = objc::selector("validateMenuItem:");
    if (s->target && objc::respondsTo(s->target, validate))
        return objc::send<BOOL>(s->target, validate, item) != NO;
    return s->enabled;
}

// Fails without an action or when validation refuses. A nil target falls back to the application
// object, which must itself answer the action; the item is sent as the sender.
bool menuItemPerform(id item)
{
    detail::ItemState* s = detail::itemState(item);
    if (!s || !s->action || !menuItemValidate(item))
        return false;
    id target = s->target ? s->target : NSApp();
    if (!objc::respondsTo(target, s->action))
        return false;
    objc::send(target, s->action, item);
    return true;
}

// Builds a label only for one-unit key equivalents, modifiers first in a fixed order: Command
// prints as Ctrl, Control as Super, Option as Alt, then Shift when flagged or implied by an
// upper-case key. Example: Quit ('q', Command) gives "Ctrl+Q" because ASCII keys are upper-cased;
// Save ('S', Command) gives "Ctrl+Shift+S".
std::string menuItemShortcutText(id item)
{
    detail::ItemState* s = detail::itemState(item);
    std::u16string const key = s ? detail::units(s->keyEquivalent) : std::u16string();
    if (key.size() != 1)
        return {};
    char16_t const k = key[0];
    std::string text;
    if (s->modifierMask & NSEventModifierFlagCommand)
        text += "Ctrl+";
    if (s->modifierMask & NSEventModifierFlagControl)
        text += "Super+";
    if (s->modifierMask & NSEventModifierFlagOption)
        text += "Alt+";
    if ((s->modifierMask & NSEventModifierFlagShift) || std::iswupper(k))
        text += "Shift+";
    // Twelve consecutive function-key units map to F1 to F12; NSF1FunctionKey + 4 prints "F5".
    if (k >= NSF1FunctionKey && k < NSF1FunctionKey + 12)
        return text + "F" + std::to_string(k - NSF1FunctionKey + 1);
    switch (k) {
    case 0x1B: return text + "Esc";
    case 0x08: return text + "Backspace";
    case 0x09: return text + "Tab";
    case 0x0D: return text + "Return";
    case NSInsertFunctionKey: return text + "Insert";
    case NSDeleteFunctionKey: return text + "Delete";
    case NSHomeFunctionKey: return text + "Home";
    case NSEndFunctionKey: return text + "End";
    case NSPageUpFunctionKey: return text + "PgUp";
    case NSPageDownFunctionKey: return text + "PgDn";
    case NSUpArrowFunctionKey: return text + "Up";
    case NSDownArrowFunctionKey: return text + "Down";
    case NSLeftArrowFunctionKey: return text + "Left";
    case NSRightArrowFunctionKey: return text + "Right";
    default: break;
    }
    // ASCII keys print upper-cased; any other unit goes through a one-unit CFString to get its
    // UTF-8 bytes.
    if (k < 0x80)
        return text + static_cast<char>(std::towupper(k));
    foundation::UniChar const unit = k;
    foundation::CFStringRef const one = foundation::CFStringCreateWithCharacters(nullptr, &unit, 1);
    text += detail::utf8(one);
    foundation::CFRelease(one);
    return text;
}

// Sends menuWillOpen: only when the delegate answers it; Popup calls this before it validates any
// item.
void menuWillOpen(id menu)
{
    detail::MenuState* s = detail::menuState(menu);
    if (!s)
        return;
    SEL const willOpen = objc::selector("menuWillOpen:");
    if (objc::respondsTo(s->delegate, willOpen))
        objc::send(s->delegate, willOpen, menu);
}

} // namespace platform::appkit
