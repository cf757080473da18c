#pragma once
// Menu handles: light, copyable references to native menus (not owned: destroying a handle
// leaves the menu alone) through which the application builds its menu bar. Command items carry
// their command id as tag; choosing one sends kEventCommand (1200) up the menu chain to the
// application; validation asks kEventCommandValidate (1201), opening tells kEventMenuWillOpen
// (1202). Key shortcuts become the items' key equivalents and are recorded in
// s_mapCommandShortcuts, which Application::setMenu copies into its accelerator table.
// Main thread only.

#include "gp/string/CharSequence.h"
#include "platform/objc/Runtime.h"
#include "ui/event/EventData.h"

#include <map>

namespace ZV::UIA {

class HPopupMenu;

class HMenu {
public:
    HMenu() = default;
    // A handle on an existing native menu.
    explicit HMenu(id nativeMenu) : m_menu(nativeMenu) {}
    virtual ~HMenu() = default;

    // Marks the menu layer started (UI library start-up) and returns true; globalDeinit
    // clears the mark.
    static bool globalInit();
    static void globalDeinit();

    // Inserts a command item (see the algorithm in HMenuCocoa_UIA.cpp); a negative index
    // appends. Returns the index used. 'quit' and 'abou' insert nothing (the application menu
    // has both); 'pref' goes into the application menu. State bit 0: disabled, bit 1: checked.
    int insertCommandAt(int index, ZV::GP::CharSequence<char> const& title, int command, u32 state, u32 shortcut);
    // Inserts the pop-up's menu as a submenu under the title; -1 and no change when the pop-up
    // has no items. A negative index appends.
    int insertSubMenuAt(int index, ZV::GP::CharSequence<char> const& title, HPopupMenu const& popup);
    // Whether the item tagged with the command is enabled; false when there is none.
    bool getItemEnabledId(int command) const;

    // The native menu, null until created.
    id getNSMenu() const { return m_menu; }

    // UI key code with modifier bits -> command id; the later of two equal shortcuts wins.
    static std::map<u32, int> s_mapCommandShortcuts;

protected:
    id m_menu = nullptr;
};

class HMenuBar : public HMenu {
public:
    // Builds the main menu: its event target is the current application, its first item holds
    // the application menu. False when the native menu cannot be made.
    bool create();
    // The application menu, built on first use and kept for the life of the process.
    static HMenu getApplicationMenu();
};

class HPopupMenu : public HMenu {
public:
    // A menu without event target: its events climb to the main menu. The argument is unused.
    bool create(int);
};

// Payload of 1201 and 1202: the command (-1 for 1202) and the menu concerned.
struct MenuEventData : EventData {
    std::int32_t commandId = -1;
    HMenu* menu = nullptr;
};

} // namespace ZV::UIA
