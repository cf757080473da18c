/*
 * Defines two Objective-C classes at static-initialisation time, subclasses of NSMenu and
 * NSMenuItem, and registers them with the runtime. Each item is its own target. A click reads the
 * item's tag and sends a command event to the item's menu through processUIAEvent:withData:. That
 * method hands the event to the menu's stored EventTarget or, when there is none, forwards it up
 * the supermenu chain. Validation and menu-will-open events follow the same path, carrying an
 * HMenu that wraps the NSMenu. The create functions return nil while the class pointers are null.
 */
#include "ui/menu/ZVCocoaMenu_UIA_COCOA.h"

#include "gp/objc/ClassFactory.h"
#include "ui/menu/HMenu.h"

namespace ZV::UIA::COCOA {

namespace {

using platform::objc::selector;
using platform::objc::send;
using platform::objc::sendSuper;
using ZV::GP::OBJC::getIvarPtr;
using ZV::GP::OBJC::setIvarPtr;

// Given to the menu factory below; Menu::create returns nil while it is null.
objc_class* s_menuClass = nullptr;
objc_class* s_itemClass = nullptr;

// Null when no target was stored, which makes processUIAEvent:withData: forward to the supermenu.
EventTarget* targetOf(id menu) { return reinterpret_cast<EventTarget*>(getIvarPtr(menu, "pUIAEventTarget")); }

// --- ComZavelCocoaMenu ---

id menuInit(id self, SEL cmd)
{
    // The ivar is cleared before the superclass init, so a plain init yields a menu without a
    // target.
    setIvarPtr(self, "pUIAEventTarget", nullptr);
    return sendSuper<id>(reinterpret_cast<Class>(s_menuClass), self, cmd);
}

id menuInitWithTarget(id self, SEL, void* target)
{
    setIvarPtr(self, "pUIAEventTarget", static_cast<id>(target));
    // The superclass is sent init rather than cmd, because cmd here is initWithUIAEventTarget:.
    return sendSuper<id>(reinterpret_cast<Class>(s_menuClass), self, selector("init"));
}

void menuSetTarget(id self, SEL, void* target) { setIvarPtr(self, "pUIAEventTarget", static_cast<id>(target)); }

// Returns the target's result, or the nearest ancestor's result if this menu has no target; a top
// menu without a target returns NO.
BOOL processUIAEvent(id self, SEL cmd, u32 eventId, void* data)
{
    if (EventTarget* target = targetOf(self))
        return target->sendEvent(eventId, static_cast<EventData*>(data)) ? YES : NO;
    id super = send<id>(self, selector("supermenu"));
    return super ? send<BOOL>(super, cmd, eventId, data) : NO;
}

void menuWillOpen(id self, SEL, id menu)
{
    // handle and data live on the stack, so they are valid only during the synchronous send below.
    HMenu handle(menu);
    MenuEventData data;
    // No item is involved here, so commandId is set to -1.
    data.commandId = -1;
    data.menu = &handle;
    // Menu::create makes the menu its own delegate, so this arrives on the menu itself; the result
    // is ignored.
    send<BOOL>(self, selector("processUIAEvent:withData:"), kEventMenuWillOpen, static_cast<void*>(&data));
}

// --- ComZavelCocoaMenuItem ---

id itemInit(id self, SEL cmd) { return sendSuper<id>(reinterpret_cast<Class>(s_itemClass), self, cmd); }

void onItemClicked(id self, SEL, id)
{
    long const tag = send<long>(self, selector("tag"));
    // Items with tag 0 send no command.
    if (tag == 0)
        return;
    CommandEventData data(static_cast<u32>(tag));
    // The item's menu climbs the supermenu chain until some menu has a target.
    send<BOOL>(send<id>(self, selector("menu")), selector("processUIAEvent:withData:"), kEventCommand, static_cast<void*>(&data));
}

BOOL validateMenuItem(id self, SEL, id)
{
    long const tag = send<long>(self, selector("tag"));
    // Items with tag 0 are always enabled.
    if (tag == 0)
        return YES;
    id menu = send<id>(self, selector("menu"));
    HMenu handle(menu);
    MenuEventData data;
    data.commandId = static_cast<std::int32_t>(tag);
    data.menu = &handle;
    // If no target handled the validation, the item stays enabled; otherwise the handler's choice
    // is read back through handle.
    if (!send<BOOL>(menu, selector("processUIAEvent:withData:"), kEventCommandValidate, static_cast<void*>(&data)))
        return YES;
    return handle.getItemEnabledId(static_cast<int>(tag)) ? YES : NO;
}

struct MenuFactory {
    ZV::GP::OBJC::ClassFactory factory{s_menuClass};
    MenuFactory()
    {
        // If the class cannot be generated, nothing is added or registered.
        if (!factory.generateUniqueClass("ComZavelCocoaMenu", "NSMenu"))
            return;
        // A pointer-sized ivar with the type encoding ^v (void pointer).
        factory.addMemberVar("pUIAEventTarget", sizeof(void*), 3, "^v");
        factory.addMethod(selector("init"), &menuInit);
        factory.addMethod(selector("initWithUIAEventTarget:"), &menuInitWithTarget);
        factory.addMethod(selector("setUIAEventTarget:"), &menuSetTarget);
        factory.addMethod(selector("processUIAEvent:withData:"), &processUIAEvent);
        factory.addMethod(selector("menuWillOpen:"), &menuWillOpen);
        factory.doRegister();
    }
};
// A namespace-scope object, so both classes are built during static initialisation of this file.
MenuFactory s_menuFactory;

struct ItemFactory {
    ZV::GP::OBJC::ClassFactory factory{s_itemClass};
    ItemFactory()
    {
        if (!factory.generateUniqueClass("ComZavelCocoaMenuItem", "NSMenuItem"))
            return;
        factory.addMethod(selector("init"), &itemInit);
        factory.addMethod(selector("onItemClicked:"), &onItemClicked);
        factory.addMethod(selector("validateMenuItem:"), &validateMenuItem);
        factory.doRegister();
    }
};
ItemFactory s_itemFactory;

} // namespace

id Menu::create(EventTarget* target)
{
    if (!s_menuClass)
        return nullptr;
    id menu = send<id>(send<id>(reinterpret_cast<Class>(s_menuClass), selector("alloc")), selector("initWithUIAEventTarget:"), static_cast<void*>(target));
    // Being its own delegate makes menuWillOpen: fire on the menu.
    send(menu, selector("setDelegate:"), menu);
    return menu;
}

id MenuItem::create()
{
    if (!s_itemClass)
        return nullptr;
    id item = send<id>(send<id>(reinterpret_cast<Class>(s_itemClass), selector("alloc")), selector("init"));
    send(item, selector("setTarget:"), item);
    // A click therefore calls onItemClicked: on the item itself.
    send(item, selector("setAction:"), selector("onItemClicked:"));
    return item;
}

} // namespace ZV::UIA::COCOA
