#pragma once
// The menu bar of a desktop without a global one: a strip window of its own at the top-left of
// the primary screen, holding the titles of the main menu's items (the first one, the
// application menu, shows the program's name). Clicking a title opens its menu as a pop-up
// window below it: the menu's delegate hears menuWillOpen:, each item is validated before it
// shows (disabled items are greyed), clicking an enabled item closes the pop-up and performs
// the item; Escape, a click outside the pop-up or on its title again closes it. The
// application's windows are left alone (their client size does not change).
//
// Both are ordinary windows of the window system, so the headless back end shows them too
// (titles "Menu bar" and "Menu"). Main thread only.

#include "platform/appkit/core/AppKit.h"

namespace platform::appkit {

// The strip's window title and that of an open pop-up.
inline constexpr char const* kMenuStripTitle = "Menu bar";
inline constexpr char const* kMenuPopupTitle = "Menu";

// Client rectangles, for tests that click: the index-th title of the strip, and the index-th
// item row of the open pop-up (empty when there is none). Strip and pop-up coordinates.
PixelRect menuStripTitleRect(int index);
PixelRect menuPopupItemRect(int index);

namespace detail {
// -[NSApplication setMainMenu:]: shows the strip for the menu (nil: removes it).
void menuStripSetMenu(id mainMenu);
// A menu or item changed: the strip draws itself again when the menu is its own.
void menuStripChanged(id menu);
// Closes an open pop-up; true when there was one (the click that did it is consumed).
bool menuStripDismissPopup();
} // namespace detail

} // namespace platform::appkit
