// NSApplication: the shared instance, its delegate, launching, the main loop, activation and
// termination.
#include "platform/appkit/core/Internal.h"

#include "platform/appkit/alert/Alert.h"
#include "platform/appkit/alert/dialog/DialogBackEnd.h"
#include "platform/appkit/running/RunningApplications.h"
#include "platform/appkit/event/NSEvent.h"
#include "platform/appkit/menu/MenuStrip.h"

#include "platform/foundation/runloop/RunLoop.h"

namespace platform::appkit {

namespace detail {

using objc::selector;
using objc::send;

namespace {

// Per-application state, attached to the NSApplication object with setImpl and read back through
// state().
struct ApplicationState {
    id delegate = nil; // not retained
    id mainMenu = nil; // retained
    bool running = false;
    bool active = false;
    // Set by the first finishLaunching, so the announcement and the launch notifications happen
    // once.
    bool launched = false;
};

// The one shared instance, created lazily by sharedApplication and returned by NSApp().
id s_app = nil;

ApplicationState* state(id app) { return impl<ApplicationState>(app); }

// A class method. The first call allocs and inits through the receiving class, attaches fresh
// state and installs the dialog back end for alerts. Later calls return that same object,
// whichever class receives them.
id sharedApplication(id cls, SEL)
{
    if (!s_app) {
        s_app = send<id>(send<id>(cls, selector("alloc")), selector("init"));
        setImpl(s_app, new ApplicationState);
        // From here alerts are dialogs of the window system.
        static alert::DialogBackEnd s_dialogs;
        alert::setBackEnd(&s_dialogs);
    }
    return s_app;
}

void setDelegate(id self, SEL, id delegate) { state(self)->delegate = delegate; }
id getDelegate(id self, SEL) { return state(self)->delegate; }
// Retains the new menu before releasing the old one. The early return skips the retain, the
// release and the menu strip update when the menu is unchanged.
void setMainMenu(id self, SEL, id menu)
{
    ApplicationState* s = state(self);
    if (menu == s->mainMenu)
        return;
    send(menu, selector("retain"));
    send(s->mainMenu, selector("release"));
    s->mainMenu = menu;
    // The window system's menu strip now shows the new menu.
    menuStripSetMenu(menu);
}
id getMainMenu(id self, SEL) { return state(self)->mainMenu; }
BOOL isRunning(id self, SEL) { return state(self)->running ? YES : NO; }
BOOL isActive(id self, SEL) { return state(self)->active ? YES : NO; }
id getKeyWindow(id, SEL) { return keyWindow(); }
id getMainWindow(id, SEL) { return mainWindow(); }

void finishLaunching(id self, SEL)
{
    ApplicationState* s = state(self);
    // A second call does nothing.
    if (s->launched)
        return;
    s->launched = true;
    // Other instances see this one from now on (NSRunningApplication).
    announceRunningApplication(mainBundleIdentifier());
    // The delegate hears will then did finish launching, after the announcement.
    notify(s->delegate, "applicationWillFinishLaunching:");
    notify(s->delegate, "applicationDidFinishLaunching:");
}

// Runs finishLaunching, then turns the main run loop with no deadline until stop: clears running.
// After the loop it displays dirty windows and drains autoreleased objects once more.
void run(id self, SEL)
{
    ApplicationState* s = state(self);
    // A nested -run while already running returns at once.
    if (s->running)
        return;
    s->running = true;
    send(self, selector("finishLaunching"));
    // terminate: during launching ends the application before the loop starts.
    while (s->running)
        foundation::RunLoop::main().runMode(foundation::kCFRunLoopDefaultMode, std::nullopt, false);
    displayDirtyWindows();
    drainAutoreleased();
}

// Clears running and stops the main run loop, so the loop in run sees running false and exits;
// does nothing when not running.
void stop(id self, SEL, id)
{
    ApplicationState* s = state(self);
    if (!s->running)
        return;
    s->running = false;
    // Needed to wake runMode, which has no deadline, so that run's while condition is checked
    // again.
    foundation::RunLoop::main().stop();
}

// Asks the delegate only if it implements applicationShouldTerminate:, and any answer but
// NSTerminateNow cancels. Otherwise it sends applicationWillTerminate: and stops the loop, so run
// returns to its caller.
void terminate(id self, SEL, id)
{
    ApplicationState* s = state(self);
    SEL const should = selector("applicationShouldTerminate:");
    if (objc::respondsTo(s->delegate, should) && send<NSUInteger>(s->delegate, should, self) != NSTerminateNow)
        return;
    notify(s->delegate, "applicationWillTerminate:");
    // Cocoa ends the process here; the stand-in returns from -run instead, so that main ends
    // normally and static objects are destroyed in order.
    send(self, selector("stop:"), nil);
}

// Every input event passes here on its way to its window (a subclass may intercept).
void sendEvent(id, SEL, NSEvent* event)
{
    if (event)
        send(event->window, selector("sendEvent:"), event);
}

} // namespace

// Tells the delegate about activation only on a real change; it does nothing when the application
// has no state.
void applicationSetActive(bool active)
{
    ApplicationState* s = state(s_app);
    if (!s || s->active == active)
        return;
    s->active = active;
    notify(s->delegate, active ? "applicationDidBecomeActive:" : "applicationDidResignActive:");
}

// Installs NSApplication's methods; sharedApplication goes on the metaclass, found with
// object_getClass of the class, so it is a class method.
void registerApplicationMethods()
{
    Class c = classNamed("NSApplication");
    auto add = [c](char const* sel, auto* fn) { objc::addMethod(c, selector(sel), fn); };
    objc::addMethod(object_getClass(reinterpret_cast<id>(c)), selector("sharedApplication"), &sharedApplication);
    add("setDelegate:", &setDelegate);
    add("delegate", &getDelegate);
    add("setMainMenu:", &setMainMenu);
    add("mainMenu", &getMainMenu);
    add("isRunning", &isRunning);
    add("isActive", &isActive);
    add("keyWindow", &getKeyWindow);
    add("mainWindow", &getMainWindow);
    add("finishLaunching", &finishLaunching);
    add("run", &run);
    add("stop:", &stop);
    add("terminate:", &terminate);
    add("sendEvent:", &sendEvent);
}

} // namespace detail

id NSApp() { return detail::s_app; }

} // namespace platform::appkit

#include "platform/foundation/strings/NSString.h"

#include <map>
#include <utility>

namespace platform::appkit {

namespace {
// Handlers keyed by (event class, event ID); a later setAppleEventHandler for the same pair
// replaces the earlier one.
std::map<std::pair<std::uint32_t, std::uint32_t>, std::pair<id, SEL>>& appleEventHandlers()
{
    static std::map<std::pair<std::uint32_t, std::uint32_t>, std::pair<id, SEL>> s_handlers;
    return s_handlers;
}
} // namespace

void setAppleEventHandler(id target, SEL handler, std::uint32_t eventClass, std::uint32_t eventID)
{
    appleEventHandlers()[{eventClass, eventID}] = {target, handler};
}

// Sends the handler's selector to its target with the event and a null reply; returns false when
// no handler is registered for the pair.
bool postAppleEvent(AppleEvent const& event)
{
    auto it = appleEventHandlers().find({event.eventClass, event.eventID});
    if (it == appleEventHandlers().end())
        return false;
    objc::send(it->second.first, it->second.second, &event, static_cast<AppleEvent const*>(nullptr));
    return true;
}

// Asks NSApp's delegate to open path, passed as a CFString made from UTF-8 and released after the
// call. Returns false when there is no application, the delegate lacks application:openFile:, or
// it answers NO.
bool requestOpenFile(std::string const& path)
{
    id app = NSApp();
    id delegate = app ? objc::send<id>(app, objc::selector("delegate")) : nullptr;
    SEL const sel = objc::selector("application:openFile:");
    if (!objc::respondsTo(delegate, sel))
        return false;
    foundation::CFStringRef text = foundation::CFStringCreateWithCString(nullptr, path.c_str(), foundation::kCFStringEncodingUTF8);
    bool const answer = objc::send<unsigned char>(delegate, sel, app, text) != 0;
    foundation::CFRelease(text);
    return answer;
}

} // namespace platform::appkit
