#pragma once
// NSMenu and NSMenuItem: behaviour given to the run-time base classes (platform/objc), so that
// subclasses made at run time override it. Titles and key equivalents are NSStrings
// (platform/foundation); a setter copies the string, a getter's result belongs to the object.
// Main thread only. Ownership as in Cocoa: a menu retains its items, an item its submenu; the
// supermenu, target and delegate links are not retained.
//
// Messages answered:
//   NSMenu      init, initWithTitle:, title, setTitle:, addItem:, insertItem:atIndex:,
//               removeItemAtIndex:, numberOfItems, itemAtIndex: (nil out of range),
//               itemWithTag:, indexOfItem:, supermenu, setSubmenu:forItem:, delegate,
//               setDelegate:, performKeyEquivalent: (an NSEvent*, platform/appkit/event).
//   NSMenuItem  init, initWithTitle:action:keyEquivalent:, +separatorItem, isSeparatorItem,
//               title, setTitle:, action, setAction:, target, setTarget:, tag, setTag:,
//               isEnabled, setEnabled:, state, setState:, keyEquivalent, setKeyEquivalent:,
//               keyEquivalentModifierMask (Command by default), setKeyEquivalentModifierMask:,
//               submenu, setSubmenu:, hasSubmenu, menu.
//   NSApplication  setServicesMenu:, servicesMenu, setAppleMenu:, hide:,
//               hideOtherApplications:, unhideAllApplications: (the last three do nothing:
//               X11 has no application hiding).
//
// Validation and performing follow AppKit's automatic enabling: an item is enabled when its
// target answers validateMenuItem: with YES, or, for a target that does not answer it, when
// its enabled flag is set. Performing sends the action to the target with the item as
// argument (a nil target: the shared application, when it answers the action).

#include "platform/appkit/core/AppKit.h"
#include "platform/appkit/event/NSEvent.h"
#include "platform/foundation/strings/NSString.h"

#include <string>

namespace platform::appkit {

enum NSControlStateValue : NSInteger { NSControlStateValueOff = 0, NSControlStateValueOn = 1 };

// The item's title as UTF-8 (nil: empty), for drawing and tests.
std::string menuItemTitle(id item);
// The menu's title as UTF-8.
std::string menuTitle(id menu);

// Validates the item as the menu shows it (see above).
bool menuItemValidate(id item);
// Performs the item's action after validating it; false when disabled or without action.
bool menuItemPerform(id item);

// The item's key equivalent as shown to the user ("Ctrl+Q", "Ctrl+Shift+S", "F5"); the
// Command modifier is written Ctrl, the key Linux users press for it (see x11/KeyboardInput.h).
std::string menuItemShortcutText(id item);

// Tells the menu's delegate that the menu opens (menuWillOpen:).
void menuWillOpen(id menu);

} // namespace platform::appkit

namespace platform::appkit::detail {
// The first enabled item of the menu tree whose key equivalent the key-down event matches is
// performed; true when one was.
bool menuPerformKeyEquivalent(id menu, NSEvent* event);
void registerMenuMethods();
} // namespace platform::appkit::detail
