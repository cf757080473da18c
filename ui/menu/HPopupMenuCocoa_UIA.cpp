/*
 * Makes a pop-up's native menu with no event target; false on failure.
 */
#include "ui/menu/HMenu.h"

#include "ui/menu/ZVCocoaMenu_UIA_COCOA.h"

namespace ZV::UIA {

bool HPopupMenu::create(int)
{
    m_menu = COCOA::Menu::create(nullptr);
    return m_menu != nullptr;
}

} // namespace ZV::UIA
