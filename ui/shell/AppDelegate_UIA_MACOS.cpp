// ZVCocoaAppDelegate and ZVCocoaStandaloneApplication: ordinary Cocoa classes with fixed names
// (registered once, at static initialisation), not made by the class factory.
#include "ui/shell/ApplicationMain.h"

#include "commons/system/current_bundle.h"
#include "gp/diagnostics/Assertion.h"
#include "platform/appkit/core/AppKit.h"
#include "platform/appkit/event/NSEvent.h"
#include "platform/foundation/defaults/UserDefaults.h"
#include "platform/foundation/strings/CFString.h"
#include "ui/app/AppModule.h"
#include "ui/app/Application.h"
#include "ui/cli/CommandLineArguments.h"

#include <boost/filesystem/operations.hpp>

#include <vector>

namespace ZV::UIA {

namespace {

using platform::appkit::NSUInteger;
using platform::objc::selector;
using platform::objc::send;
using platform::objc::sendSuper;

// Event class and id of the URL Apple events that handleURLEvent receives.
constexpr std::uint32_t kGetURL = 0x4755524C; // 'GURL'
// Matched against the event's type and modifier flags in applicationSendEvent.
constexpr unsigned long kEventTypeKeyUp = 11;
constexpr unsigned long kCommandKeyMask = 0x100000;

// Both are set by Registration at static initialisation and are Nil before it.
Class s_delegateClass = Nil;
Class s_applicationClass = Nil;

// Looks up, by name, the one-byte ivar added at registration and returns a reference into the
// object, so writes change that instance's flag. It is 1 only between a successful launch and
// termination.
unsigned char& isInitialized(id self)
{
    Ivar var = class_getInstanceVariable(object_getClass(self), "isInitialized");
    return *reinterpret_cast<unsigned char*>(reinterpret_cast<char*>(self) + ivar_getOffset(var));
}

// Null when no module is current or its application is not an Application; each caller then does
// nothing or falls back.
Application* currentApplication()
{
    AppModule* module = AppModule::getCurrentModule();
    return module ? dynamic_cast<Application*>(module->getApplication()) : nullptr;
}

std::string utf8(platform::foundation::CFStringRef text)
{
    using namespace platform::foundation;
    if (!text)
        return {};
    // Fast path when the string already holds UTF-8 bytes; otherwise the text is converted into a
    // buffer.
    if (char const* direct = CFStringGetCStringPtr(text, kCFStringEncodingUTF8))
        return direct;
    // Each UTF-16 unit needs at most three UTF-8 bytes, plus one for the terminator, so a 5-unit
    // string gets 16 bytes. A failed conversion gives an empty string.
    std::vector<char> buffer(static_cast<std::size_t>(CFStringGetLength(text)) * 3 + 1);
    return CFStringGetCString(text, buffer.data(), static_cast<CFIndex>(buffer.size()), kCFStringEncodingUTF8) ? std::string(buffer.data()) : std::string();
}

// --- ZVCocoaAppDelegate ---

id delegateInit(id self, SEL cmd)
{
    // The superclass init may return nil, and only a live object goes on.
    self = sendSuper<id>(s_delegateClass, self, cmd);
    if (!self)
        return self;
    platform::foundation::UserDefaults::standard().registerDefaults({{"NSDisabledCharacterPaletteMenuItem", true}});
    // Asking the subclass for the shared application makes it the application's class when none
    // exists yet, and this delegate becomes its delegate before launch.
    id app = send<id>(s_applicationClass, selector("sharedApplication"));
    send(app, selector("setDelegate:"), self);
    return self;
}

void willFinishLaunching(id self, SEL, id)
{
    // Assertions are silenced during module startup. On failure the application terminates with
    // them still silent and the flag left at 0, so shouldTerminate lets it quit without asking.
    ZV::GP::Assertion::setSilent(true);
    if (!DETAIL::AppModuleStartup::init()) {
        send(platform::appkit::NSApp(), selector("terminate:"), id(nullptr));
        return;
    }
    ZV::GP::Assertion::setSilent(false);
    // URL events are accepted only once the module is up.
    platform::appkit::setAppleEventHandler(self, selector("handleURLEvent:withReplyEvent:"), kGetURL, kGetURL);
    isInitialized(self) = 1;
}

void didFinishLaunching(id, SEL, id) {}

NSUInteger shouldTerminate(id self, SEL, id)
{
    Application* app = currentApplication();
    // No question is asked before launch has finished, without an application, or when quitting is
    // already under way, so a second request ends at once.
    if (!app || !isInitialized(self) || app->isQuitting())
        return platform::appkit::NSTerminateNow;
    // The quit command lets the application decide; termination is cancelled unless the command
    // left it quitting.
    CommandEventData quit(kCommandQuit);
    app->sendEvent(kEventCommand, &quit);
    return app->isQuitting() ? platform::appkit::NSTerminateNow : platform::appkit::NSTerminateCancel;
}

void willTerminate(id self, SEL, id)
{
    // Windows go before the module is shut down. The flag is cleared so that a later
    // shouldTerminate does not ask again.
    Application::destroyAllWindows();
    ZV::GP::Assertion::setSilent(true);
    ZV::GP::Assertion::setSilent(true);
    DETAIL::AppModuleStartup::deInit();
    isInitialized(self) = 0;
}

void sendSimple(u32 eventId)
{
    // Activation changes that arrive before the application exists are dropped.
    if (Application* app = currentApplication()) {
        EventData empty;
        app->sendEvent(eventId, &empty);
    }
}
void didBecomeActive(id, SEL, id) { sendSimple(kEventAppActivated); }
void didResignActive(id, SEL, id) { sendSimple(kEventAppDeactivated); }

void handleURLEvent(id, SEL, platform::appkit::AppleEvent const* event, platform::appkit::AppleEvent const*)
{
    Application* app = currentApplication();
    // An empty URL is dropped without an event.
    if (!app || !event || event->directObject.empty())
        return;
    TextEventData url;
    url.text = event->directObject;
    app->sendEvent(kEventOpenURL, &url);
}

unsigned char openFile(id, SEL, id, platform::foundation::CFStringRef pathText)
{
    std::string const given = utf8(pathText);
    if (given.empty())
        return 0;
    // The error-code form keeps a failing current-directory lookup from throwing.
    boost::system::error_code error;
    // A relative path is made absolute against the current directory.
    std::string const path = boost::filesystem::absolute(given, boost::filesystem::current_path(error)).string();
    if (Application* app = currentApplication()) {
        OpenFileEventData data;
        // The event points at the local string, so the pointer is valid only during sendEvent.
        data.path = &path;
        return app->sendEvent(kEventOpenFile, &data) ? 1 : 0;
    }
    // Before the application exists, the path is kept as the command-line file for later, and the
    // request counts as handled.
    CLI::setCommandLineFile(path);
    return 1;
}

// --- ZVCocoaStandaloneApplication ---

void applicationSendEvent(id self, SEL cmd, platform::appkit::NSEvent* event)
{
    // Key-up events of Command shortcuts go straight to the key window, which would not see them.
    bool const keyUpWithCommand = event && event->type == kEventTypeKeyUp && (event->modifierFlags & kCommandKeyMask);
    if (keyUpWithCommand) {
        send(send<id>(self, selector("keyWindow")), selector("sendEvent:"), event);
        return;
    }
    // Every other event takes NSApplication's usual route.
    sendSuper(s_applicationClass, self, cmd, event);
}

void buttonPressed(id, SEL, id) {}

struct Registration {
    // Runs during static initialisation, before main, so the classes exist by the time
    // applicationMain or a test asks for them.
    Registration()
    {
        platform::appkit::ensureAppKit();
        s_delegateClass = objc_allocateClassPair(platform::objc::getClass("NSObject"), "ZVCocoaAppDelegate", 0);
        // Ivars can be added only before the class pair is registered: one byte, alignment given
        // as log2 0, type char.
        class_addIvar(s_delegateClass, "isInitialized", 1, 0, "c");
        auto add = [](Class c, char const* sel, auto* fn) { platform::objc::addMethod(c, selector(sel), fn); };
        add(s_delegateClass, "init", &delegateInit);
        add(s_delegateClass, "applicationWillFinishLaunching:", &willFinishLaunching);
        add(s_delegateClass, "applicationDidFinishLaunching:", &didFinishLaunching);
        add(s_delegateClass, "applicationShouldTerminate:", &shouldTerminate);
        add(s_delegateClass, "applicationWillTerminate:", &willTerminate);
        add(s_delegateClass, "applicationDidBecomeActive:", &didBecomeActive);
        add(s_delegateClass, "applicationDidResignActive:", &didResignActive);
        add(s_delegateClass, "handleURLEvent:withReplyEvent:", &handleURLEvent);
        add(s_delegateClass, "application:openFile:", &openFile);
        objc_registerClassPair(s_delegateClass);

        s_applicationClass = objc_allocateClassPair(platform::objc::getClass("NSApplication"), "ZVCocoaStandaloneApplication", 0);
        add(s_applicationClass, "sendEvent:", &applicationSendEvent);
        add(s_applicationClass, "buttonPressed:", &buttonPressed);
        objc_registerClassPair(s_applicationClass);
    }
};
Registration s_registration;

} // namespace

int applicationMain(int argc, char** argv)
{
    // The delegate lives for the rest of the process, as in Cocoa (never released).
    static id s_delegate = nullptr;
    // A second call reuses the first delegate instead of making another.
    if (!s_delegate)
        s_delegate = send<id>(send<id>(s_delegateClass, selector("alloc")), selector("init"));
    CLI::parseCommandLineArguments(argc, argv);
    int result = -1;
    // This is the shared application made by the delegate's init, an instance of the subclass.
    id app = send<id>(platform::objc::getClass("NSApplication"), selector("sharedApplication"));
    if (platform::objc::respondsTo(app, selector("run"))) {
        // Waiting until done keeps applicationMain from returning before run does.
        send(app, selector("performSelectorOnMainThread:withObject:waitUntilDone:"), selector("run"), id(nullptr), static_cast<unsigned char>(1));
        result = 0;
    }
    // Released only after the application has stopped running.
    zv::system::release_current_dso_handle();
    return result;
}

} // namespace ZV::UIA
