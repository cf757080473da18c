/*
 * Sends events to registered targets by number. A notification whose object carries a code and a
 * destination reaches the dispatcher's receiveEvent:, which forwards the object to dispatchEvent:
 * on the main thread, where AsyncEventTargetImpl::dispatchEvent looks the destination up in the
 * registry. Both Objective-C classes are built when the static factories are constructed;
 * initPlatform then creates the dispatcher and subscribes it, and deInitPlatform undoes that.
 * s_initialised gates both Objective-C entry points, so notifications after deInitPlatform are
 * ignored.
 */
#include "ui/app/AsyncEventTargetImpl.h"

#include "gp/objc/ClassFactory.h"
#include "platform/foundation/runloop/RunLoop.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace ZV::UIA {

namespace {

using platform::objc::selector;
using platform::objc::send;
using namespace ZV::GP::OBJC;

struct Registry {
    std::map<std::uint32_t, EventTarget*> targets;
    // Recursive so that a target's sendEvent, run under the lock, can dispatch again on the same
    // thread.
    std::recursive_mutex mutex;
};
std::unique_ptr<Registry> s_registry;

id s_dispatcher = nullptr;
std::string s_notificationName;
bool s_initialised = false;

objc_class* s_notificationClass = nullptr;
objc_class* s_dispatcherClass = nullptr;

id initWithCode(id self, SEL, std::uint32_t code, std::uint32_t dest)
{
    setIvarUInt32(self, "theCode", code);
    setIvarUInt32(self, "theDest", dest);
    // The ivars are set before NSObject's init, which returns self.
    return send<id>(self, selector("init"));
}

void dispatchEventMethod(id, SEL, id object)
{
    // The object is released whether or not it was dispatched.
    if (s_initialised && object)
        AsyncEventTargetImpl::dispatchEvent(getIvarUInt32(object, "theCode"), getIvarUInt32(object, "theDest"));
    // The poster handed over one reference.
    send(object, selector("release"));
}

void receiveEvent(id self, SEL, id notification)
{
    id object = platform::objc::notificationObject(notification);
    if (!s_initialised || !object)
        return;
    // On the main thread the dispatch runs at once; elsewhere it is queued to the main thread
    // without waiting.
    if (platform::foundation::isMainThread())
        send<id>(self, selector("performSelector:withObject:"), selector("dispatchEvent:"), object);
    else
        send(self, selector("performSelectorOnMainThread:withObject:waitUntilDone:"), selector("dispatchEvent:"), object, static_cast<unsigned char>(0));
}

struct NotificationFactory {
    ClassFactory factory{s_notificationClass};
    NotificationFactory()
    {
        // If the class cannot be generated, nothing is added or registered.
        if (!factory.generateUniqueClass("ComZavelAsyncNotification", "NSObject"))
            return;
        // 'I' is the Objective-C type encoding of unsigned int, matching the 32-bit values stored.
        factory.addMemberVar("theCode", sizeof(std::uint32_t), 2, "I");
        factory.addMemberVar("theDest", sizeof(std::uint32_t), 2, "I");
        factory.addMethod(selector("initWithCode:andDest:"), &initWithCode);
        factory.doRegister();
    }
};
NotificationFactory s_notificationFactory;

struct DispatcherFactory {
    ClassFactory factory{s_dispatcherClass};
    DispatcherFactory()
    {
        if (!factory.generateUniqueClass("ComZavelAsyncNotificationDispatcher", "NSObject"))
            return;
        factory.addMethod(selector("receiveEvent:"), &receiveEvent);
        factory.addMethod(selector("dispatchEvent:"), &dispatchEventMethod);
        factory.doRegister();
    }
};
DispatcherFactory s_dispatcherFactory;

id defaultCenter() { return send<id>(platform::objc::getClass("NSNotificationCenter"), selector("defaultCenter")); }

} // namespace

bool AsyncEventTargetImpl::init(bool skipPlatform)
{
    // Any earlier registry and its targets are dropped.
    s_registry = std::make_unique<Registry>();
    return initPlatform(skipPlatform);
}

void AsyncEventTargetImpl::deInit()
{
    // The registry goes before the platform side, so a dispatch in between finds no registry and
    // returns 0.
    s_registry.reset();
    deInitPlatform();
}

std::uint32_t AsyncEventTargetImpl::dispatchEvent(std::uint32_t code, std::uint32_t destination)
{
    if (!s_registry)
        return 0;
    std::lock_guard lock(s_registry->mutex);
    auto it = s_registry->targets.find(destination);
    if (it == s_registry->targets.end())
        return 0;
    EventData empty;
    // The event carries no data; only the code and the destination travel.
    return it->second->sendEvent(code, &empty) ? 1 : 0;
}

bool AsyncEventTargetImpl::initPlatform(bool skip)
{
    // Nothing happens without the dispatcher class, and the result is true either way.
    if (!skip && s_dispatcherClass) {
        s_dispatcher = send<id>(send<id>(reinterpret_cast<Class>(s_dispatcherClass), selector("alloc")), selector("init"));
        // The name follows the class's runtime name: a class named X gives XNotification.
        s_notificationName = std::string(class_getName(reinterpret_cast<Class>(s_dispatcherClass))) + "Notification";
        s_initialised = true;
        // A nil object means notifications of this name are received from any sender.
        send(defaultCenter(), selector("addObserver:selector:name:object:"), s_dispatcher, selector("receiveEvent:"),
            s_notificationName.c_str(), id(nullptr));
    }
    return true;
}

void AsyncEventTargetImpl::deInitPlatform()
{
    if (!s_initialised)
        return;
    // Cleared first so that receiveEvent: and dispatchEvent: ignore anything still arriving; a
    // second call returns early above.
    s_initialised = false;
    send(defaultCenter(), selector("removeObserver:"), s_dispatcher);
    send(s_dispatcher, selector("release"));
    s_dispatcher = nullptr;
    s_notificationName.clear();
}

} // namespace ZV::UIA
