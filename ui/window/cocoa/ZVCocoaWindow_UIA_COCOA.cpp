/*
 * Registers at static initialisation an NSWindow subclass answering yes to canBecomeKeyWindow and
 * canBecomeMainWindow; allocInstance hands out uninitialised instances of it, or nil when
 * registration failed.
 */
#include "ui/window/cocoa/ZVCocoaWindow_UIA_COCOA.h"

#include "gp/objc/ClassFactory.h"

namespace ZV::UIA::COCOA {

namespace {

using platform::objc::selector;

objc_class* s_windowClass = nullptr;

unsigned char yes(id, SEL) { return 1; }

struct Factory {
    ZV::GP::OBJC::ClassFactory factory{s_windowClass};
    Factory()
    {
        if (!factory.generateUniqueClass("ZVCocoaWindow", "NSWindow"))
            return;
        factory.addMethod(selector("canBecomeKeyWindow"), &yes);
        factory.addMethod(selector("canBecomeMainWindow"), &yes);
        factory.doRegister();
    }
};
Factory s_factory;

} // namespace

id Window::allocInstance()
{
    // The caller must still send an init message to the result.
    return s_windowClass ? platform::objc::send<id>(reinterpret_cast<Class>(s_windowClass), selector("alloc")) : nullptr;
}

} // namespace ZV::UIA::COCOA
