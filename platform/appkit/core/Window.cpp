// NSWindow: frame, visibility, key and main status, closing, and the display cycle over the
// window's backing store and its native window.
#include "platform/appkit/core/Internal.h"

#include "platform/appkit/event/NSEvent.h"
#include "platform/appkit/menu/MenuStrip.h"

#include "platform/foundation/runloop/RunLoop.h"
#include "platform/foundation/strings/CFString.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace platform::appkit {

namespace detail {

using coregraphics::CGRectIntersection;
using coregraphics::CGRectIsEmpty;
using coregraphics::CGRectUnion;
using objc::selector;
using objc::send;

namespace {

// The NSWindow class, set by registerWindowMethods; init and dealloc send their superclass calls
// through it, so windows must be created only after that registration.
Class s_windowClass = Nil;
// A window is added only after init obtained a native window for it. It is removed on close and
// again on dealloc, so a window freed without closing also leaves the list.
std::vector<id> s_windows; // open windows, in creation order; not retained
// Each of these two is cleared before its resign message goes out, so a delegate reacting to it
// already sees the new status; nil when no window holds it.
id s_keyWindow = nil;
id s_mainWindow = nil;
// While true, native input and close requests reaching windows are dropped; ModalDialog sets it
// for the length of its run loop and restores the outer value afterwards.
bool s_modal = false;
// The context being drawn into. displayIfNeeded and exchangeCurrentContext swap it and put the
// previous one back, so nested drawing finds its own context.
coregraphics::CGContextRef s_currentContext = nullptr;

struct WindowState;

// Receives the native window's callbacks and turns them into behaviour of the window id it holds;
// the window system is handed a reference to it when the native window is made.
struct NativeEvents final : INativeWindowEvents {
    id window;
    explicit NativeEvents(id w) : window(w) {}
    void nativeCloseRequested() override;
    void nativeExposed(PixelRect area) override;
    void nativeGeometryChanged(PixelRect client) override;
    void nativeFocusChanged(bool focused) override;
    void nativeInput(NativeInputEvent const& event) override;
};

// Per-window data attached to the object with setImpl; created in init and deleted in dealloc.
struct WindowState {
    explicit WindowState(id self) : events(self) {}
    // In screen points; its integer width and height also size the backing bitmap.
    NSRect frame;
    NSUInteger styleMask = 0;
    NSInteger level = 0;
    NSUInteger collection = 0;
    std::string title;
    bool releasedWhenClosed = true;
    bool visible = false;
    bool miniaturized = false;
    bool zoomed = false;
    bool edited = false;
    bool opaque = true;
    NSColor* backgroundColor = nullptr; // shared colours only
    // Set by close and never cleared here, so a closed window can't be shown again, get a native
    // window back, become key or take input.
    bool closed = false;
    NSRect savedFrame; // before zooming or full screen
    id delegate = nil; // not retained
    id contentView = nil; // retained
    id firstResponder = nil; // not retained
    // Union of areas awaiting display, in window coordinates; displayIfNeeded empties it.
    NSRect dirty{};
    coregraphics::Bitmap backing;
    NativeEvents events;
    // Declared after events, so destruction removes the native window before the events object it
    // reports to.
    std::unique_ptr<INativeWindow> native;
};

// May return null once dealloc has cleared the state; displayIfNeeded, close and windowMarkDirty
// test for that, while the others expect the state to be present.
WindowState* state(id w) { return impl<WindowState>(w); }

bool fixedSize(WindowState const* s) { return !(s->styleMask & NSWindowStyleMaskResizable); }

void resizeBacking(WindowState* s)
{
    // Fractions are dropped: a frame 400.7 points wide gives a backing 400 pixels wide.
    s->backing.resize(static_cast<int>(s->frame.size.width), static_cast<int>(s->frame.size.height));
}

// The state and backing change first, then the content view and the native window, and the
// delegate hears last so it sees the new frame. tellNative is false when the native window
// reported the change, so it is not sent back to it.
void applyFrame(id self, NSRect frame, bool tellNative)
{
    WindowState* s = state(self);
    NSSize const old = s->frame.size;
    // Computed before the frame is overwritten.
    bool const moved = frame.origin.x != s->frame.origin.x || frame.origin.y != s->frame.origin.y;
    s->frame = frame;
    bool const resized = old.width != frame.size.width || old.height != frame.size.height;
    if (resized) {
        resizeBacking(s);
        // The content view always fills the window from origin 0,0.
        if (s->contentView)
            send(s->contentView, selector("setFrame:"), NSRect{{0, 0}, frame.size});
    }
    if (tellNative && s->native && (resized || moved))
        s->native->setClientRect(toPixels(frame), !fixedSize(s));
    if (resized)
        notify(s->delegate, "windowDidResize:");
    if (moved)
        notify(s->delegate, "windowDidMove:");
}

// Moves key status to this window, resigning the old key window first; main status follows only
// when the window answers canBecomeMainWindow.
void becomeKey(id self)
{
    // Refocusing the current key window sends no messages again.
    if (s_keyWindow == self)
        return;
    if (id old = s_keyWindow) {
        s_keyWindow = nil;
        notify(state(old)->delegate, "windowDidResignKey:");
    }
    s_keyWindow = self;
    // The application is marked active before the delegate hears of the new key window.
    applicationSetActive(true);
    notify(state(self)->delegate, "windowDidBecomeKey:");
    // When this window can't be main, the previous main window keeps that status while this one is
    // key.
    if (s_mainWindow != self && send<BOOL>(self, selector("canBecomeMainWindow"))) {
        if (id old = s_mainWindow) {
            s_mainWindow = nil;
            notify(state(old)->delegate, "windowDidResignMain:");
        }
        s_mainWindow = self;
        notify(state(self)->delegate, "windowDidBecomeMain:");
    }
}

// Used when a window hides, is miniaturized, closes or is freed; each status is dropped only if
// this window held it.
void resignKeyAndMain(id self)
{
    if (s_keyWindow == self) {
        s_keyWindow = nil;
        notify(state(self)->delegate, "windowDidResignKey:");
    }
    if (s_mainWindow == self) {
        s_mainWindow = nil;
        notify(state(self)->delegate, "windowDidResignMain:");
    }
}

// Does nothing once a native window exists or after close; the window system may return null,
// which init treats as failure.
void createNative(id self)
{
    WindowState* s = state(self);
    if (s->native || s->closed)
        return;
    NativeWindowParams params;
    params.title = s->title;
    params.client = toPixels(s->frame);
    params.resizable = !fixedSize(s);
    params.decorated = (s->styleMask & NSWindowStyleMaskTitled) != 0;
    s->native = windowSystem().createWindow(params, s->events);
    if (s->native)
        s->native->setCursor(NSCursorCurrent()->shape, NSCursorCurrent()->blank);
}

// Only the first show of a hidden window marks it wholly dirty, so it is drawn at the next display
// pass; showing a visible window changes nothing.
void show(id self)
{
    WindowState* s = state(self);
    if (s->closed)
        return;
    createNative(self);
    if (!s->visible) {
        s->visible = true;
        if (s->native)
            s->native->setVisible(true);
        windowMarkDirty(self, NSRect{{0, 0}, s->frame.size});
    }
}

// --- methods ---

id initWithContentRect(id self, SEL, NSRect rect, NSUInteger style, NSUInteger, BOOL)
{
    self = objc::sendSuper<id>(s_windowClass, self, selector("init"));
    if (!self)
        return nil;
    // Owned through setImpl until windowDealloc deletes it.
    auto* s = new WindowState(self);
    s->frame = rect;
    s->styleMask = style;
    setImpl(self, s);
    resizeBacking(s);
    // The native window exists (unmapped) from here; a window system that refuses it makes the
    // initialisation fail, as a failed NSWindow allocation does.
    createNative(self);
    if (!s->native) {
        // Releasing runs dealloc, which deletes the state; the failed window never entered
        // s_windows.
        objc::send(self, selector("release"));
        return nil;
    }
    // The content view starts at origin 0,0 with the window's size; the reference from alloc
    // belongs to the window and dealloc releases it.
    id content = send<id>(send<id>(classNamed("NSView"), selector("alloc")), selector("initWithFrame:"), NSRect{{0, 0}, rect.size});
    s->contentView = content;
    viewSetWindow(content, self);
    s_windows.push_back(self);
    return self;
}

// The state is null when init never attached it; the superclass dealloc runs in every case.
void windowDealloc(id self, SEL cmd)
{
    if (WindowState* s = state(self)) {
        // A window freed without close is still listed, so it is taken out here.
        std::erase(s_windows, self);
        resignKeyAndMain(self);
        if (s->contentView) {
            viewSetWindow(s->contentView, nil);
            send(s->contentView, selector("release"));
        }
        delete s;
        // Cleared so any later lookup on this object finds no state.
        setImpl(self, nullptr);
    }
    objc::sendSuper(s_windowClass, self, cmd);
}

void setReleasedWhenClosed(id self, SEL, BOOL flag) { state(self)->releasedWhenClosed = flag != NO; }
void setLevel(id self, SEL, NSInteger level) { state(self)->level = level; }
NSInteger getLevel(id self, SEL) { return state(self)->level; }
NSUInteger getStyleMask(id self, SEL) { return state(self)->styleMask; }
void setOpaque(id self, SEL, BOOL flag) { state(self)->opaque = flag != NO; }
BOOL isOpaque(id self, SEL) { return state(self)->opaque ? YES : NO; }
void setBackgroundColor(id self, SEL, NSColor* color) { state(self)->backgroundColor = color; }
NSColor* getBackgroundColor(id self, SEL) { return state(self)->backgroundColor; }

// Converts the title to UTF-8 for the native window. A null title or a failed conversion gives the
// empty string, and an unchanged title is not sent again.
void setTitle(id self, SEL, foundation::CFStringRef title)
{
    WindowState* s = state(self);
    std::string text;
    if (title) {
        if (char const* direct = foundation::CFStringGetCStringPtr(title, foundation::kCFStringEncodingUTF8)) {
            text = direct;
        } else {
            // The length counts UTF-16 units, each of which needs at most three UTF-8 bytes, plus
            // one for the terminator: a 10-unit title gets a 31-byte buffer.
            std::vector<char> buffer(static_cast<std::size_t>(foundation::CFStringGetLength(title)) * 3 + 1);
            if (foundation::CFStringGetCString(title, buffer.data(), static_cast<foundation::CFIndex>(buffer.size()), foundation::kCFStringEncodingUTF8))
                text = buffer.data();
        }
    }
    if (text == s->title)
        return;
    s->title = text;
    if (s->native)
        s->native->setTitle(text);
}

// Keeps the size, so only windowDidMove: can reach the delegate.
void setFrameOrigin(id self, SEL, NSPoint origin) { applyFrame(self, NSRect{origin, state(self)->frame.size}, true); }
// With display set, the whole window is only marked dirty; drawing waits for the next
// displayIfNeeded.
void setFrameDisplay(id self, SEL, NSRect frame, BOOL display)
{
    applyFrame(self, frame, true);
    if (display)
        windowMarkDirty(self, NSRect{{0, 0}, frame.size});
}
NSRect getFrame(id self, SEL) { return state(self)->frame; }
// Frame and content rectangles are the same here, so both conversions return their argument.
NSRect identityRect(id, SEL, NSRect r) { return r; }
// Adds the window origin: a window at (100, 200) maps a rectangle at (10, 20) to (110, 220).
NSRect convertRectToScreen(id self, SEL, NSRect r)
{
    r.origin.x += state(self)->frame.origin.x;
    r.origin.y += state(self)->frame.origin.y;
    return r;
}

id getContentView(id self, SEL) { return state(self)->contentView; }
void setDelegate(id self, SEL, id delegate) { state(self)->delegate = delegate; }
id getDelegate(id self, SEL) { return state(self)->delegate; }
void setInitialFirstResponder(id, SEL, id) {}
BOOL makeFirstResponder(id self, SEL, id responder)
{
    state(self)->firstResponder = responder;
    return YES;
}
id getFirstResponder(id self, SEL) { return state(self)->firstResponder; }
void setCollectionBehavior(id self, SEL, NSUInteger behaviour) { state(self)->collection = behaviour; }
NSUInteger getCollectionBehavior(id self, SEL) { return state(self)->collection; }

// A miniaturized window keeps visible set but is reported as not visible.
BOOL isVisible(id self, SEL) { return state(self)->visible && !state(self)->miniaturized ? YES : NO; }
void orderFront(id self, SEL, id) { show(self); }
// Hides the native window without destroying it and gives up key and main status.
void orderOut(id self, SEL, id)
{
    WindowState* s = state(self);
    if (!s->visible)
        return;
    s->visible = false;
    if (s->native)
        s->native->setVisible(false);
    resignKeyAndMain(self);
}
// Key status is taken even by a hidden window; the native window is activated only when visible.
void makeKeyWindow(id self, SEL)
{
    WindowState* s = state(self);
    if (!send<BOOL>(self, selector("canBecomeKeyWindow")) || s->closed)
        return;
    if (s->native && s->visible)
        s->native->activate();
    becomeKey(self);
}
// Ordering front first creates and shows the native window, so activation can reach it.
void makeKeyAndOrderFront(id self, SEL, id sender)
{
    orderFront(self, nullptr, sender);
    makeKeyWindow(self, nullptr);
}
BOOL isKeyWindow(id self, SEL) { return s_keyWindow == self ? YES : NO; }
BOOL isMainWindow(id self, SEL) { return s_mainWindow == self ? YES : NO; }
// Registered for both canBecomeKeyWindow and canBecomeMainWindow: only titled windows qualify.
BOOL canBecomeKey(id self, SEL) { return (state(self)->styleMask & NSWindowStyleMaskTitled) ? YES : NO; }

// visible stays set, so deminiaturize only has to show the native window again.
void miniaturize(id self, SEL, id)
{
    WindowState* s = state(self);
    if (s->miniaturized)
        return;
    s->miniaturized = true;
    if (s->native)
        s->native->minimize();
    resignKeyAndMain(self);
}
// Shows the native window but neither makes it key nor marks it dirty.
void deminiaturize(id self, SEL, id)
{
    WindowState* s = state(self);
    if (!s->miniaturized)
        return;
    s->miniaturized = false;
    if (s->native)
        s->native->setVisible(true);
}
BOOL isMiniaturized(id self, SEL) { return state(self)->miniaturized ? YES : NO; }

// The first screen's visible frame, or an empty rectangle when there is no screen.
NSRect screenFrame()
{
    std::vector<NSScreen> screens = NSScreenScreens();
    return screens.empty() ? NSRect{} : screens.front().visibleFrame;
}

// Toggles between the screen's visible frame and the frame saved before zooming. A fixed-size
// window does not zoom, but a zoomed one can always return.
void zoom(id self, SEL, id)
{
    WindowState* s = state(self);
    if (s->zoomed) {
        s->zoomed = false;
        applyFrame(self, s->savedFrame, true);
    } else if (!fixedSize(s)) {
        s->savedFrame = s->frame;
        s->zoomed = true;
        applyFrame(self, screenFrame(), true);
    }
}
BOOL isZoomed(id self, SEL) { return state(self)->zoomed ? YES : NO; }

// The full-screen style bit records the state. With no screen, the bit is set and the frame saved,
// but the frame stays as it was. savedFrame is shared with zoom.
void toggleFullScreen(id self, SEL, id)
{
    WindowState* s = state(self);
    if (s->styleMask & NSWindowStyleMaskFullScreen) {
        s->styleMask &= ~NSUInteger(NSWindowStyleMaskFullScreen);
        applyFrame(self, s->savedFrame, true);
    } else {
        s->savedFrame = s->frame;
        s->styleMask |= NSWindowStyleMaskFullScreen;
        std::vector<NSScreen> screens = NSScreenScreens();
        if (!screens.empty())
            applyFrame(self, screens.front().frame, true);
    }
}

void setDocumentEdited(id self, SEL, BOOL flag) { state(self)->edited = flag != NO; }
BOOL isDocumentEdited(id self, SEL) { return state(self)->edited ? YES : NO; }

// The dirty area is clipped to the window and cleared before the other checks, so changes made
// while hidden or without a content view are dropped; show marks the whole window again.
void displayIfNeeded(id self, SEL)
{
    WindowState* s = state(self);
    if (!s || CGRectIsEmpty(s->dirty))
        return;
    NSRect const area = CGRectIntersection(s->dirty, NSRect{{0, 0}, s->frame.size});
    s->dirty = NSRect{};
    if (CGRectIsEmpty(area) || !s->visible || !s->contentView)
        return;
    coregraphics::CGContextRef ctx = coregraphics::CGBitmapContextCreateOver(s->backing);
    // The outer context is put back after drawing, so a display started inside another drawing
    // pass leaves that pass's context intact.
    coregraphics::CGContextRef const outer = s_currentContext;
    s_currentContext = ctx;
    drawViewTree(s->contentView, ctx, area, s->frame.size.height);
    s_currentContext = outer;
    coregraphics::CGContextRelease(ctx);
    // Window coordinates run up from the bottom; the backing store's rows run down.
    int const h = s->backing.height;
    // Rounds outward so partly covered pixels are presented: with height 300, an area from x 10 to
    // 50.5 and y 20 to 80.2 gives left 10, top 219, right 51, bottom 280.
    PixelRect const pixels{static_cast<int>(std::floor(area.origin.x)), h - static_cast<int>(std::ceil(coregraphics::CGRectGetMaxY(area))),
        static_cast<int>(std::ceil(coregraphics::CGRectGetMaxX(area))), h - static_cast<int>(std::floor(area.origin.y))};
    if (s->native)
        s->native->present(s->backing, pixels);
}

// Draws the whole window now instead of waiting for the next pass.
void display(id self, SEL)
{
    windowMarkDirty(self, NSRect{{0, 0}, state(self)->frame.size});
    displayIfNeeded(self, nullptr);
}

// A second close does nothing. The delegate hears windowWillClose: before any state changes;
// afterwards the native window is destroyed, but the object and its state remain until dealloc.
void close(id self, SEL)
{
    WindowState* s = state(self);
    if (!s || s->closed)
        return;
    // Kept alive until the end of this turn even when the close releases it.
    send(self, selector("retain"));
    autorelease(self);
    notify(s->delegate, "windowWillClose:");
    s->closed = true;
    s->visible = false;
    resignKeyAndMain(self);
    s->native.reset();
    std::erase(s_windows, self);
    // With releasedWhenClosed, one more autorelease gives up the window's own reference at the end
    // of the turn.
    if (s->releasedWhenClosed)
        autorelease(self);
}

// The delegate can refuse by answering NO to windowShouldClose:; without a delegate or that method
// the window closes. close is sent as a message so an override of it runs.
void performClose(id self, SEL, id)
{
    WindowState* s = state(self);
    SEL const should = selector("windowShouldClose:");
    if (objc::respondsTo(s->delegate, should) && !send<BOOL>(s->delegate, should, self))
        return;
    send(self, selector("close"));
}

void sendEventToWindow(id self, SEL, NSEvent* event) { routeWindowEvent(self, event); }

void NativeEvents::nativeInput(NativeInputEvent const& event)
{
    // While a modal session runs, the other windows get no input.
    if (modalSessionRunning() || state(window)->closed)
        return;
    // A click while a menu pop-up is open only closes the pop-up.
    if (event.kind == NativeInputEvent::Kind::ButtonDown && menuStripDismissPopup())
        return;
    // All other input goes to dispatchNativeInput for this window.
    dispatchNativeInput(window, event);
}

// The window system's close button goes through performClose:, so the delegate can refuse; during
// a modal session the request is ignored.
void NativeEvents::nativeCloseRequested()
{
    if (modalSessionRunning())
        return;
    send(window, selector("performClose:"), nil);
}

// The exposed pixel rectangle, whose rows count down, becomes a window rectangle counted up: with
// height 300, rows 10 to 60 give y 240 and height 50. It is drawn at the next display pass.
void NativeEvents::nativeExposed(PixelRect area)
{
    WindowState* s = state(window);
    CGFloat const h = s->frame.size.height;
    windowMarkDirty(window, NSMakeRect(area.left, h - area.bottom, area.width(), area.height()));
}

// A size the delegate corrects through windowWillResize:toSize: is applied and sent back to the
// native window. Otherwise the frame the native window reports is taken as it is, without echoing
// it.
void NativeEvents::nativeGeometryChanged(PixelRect client)
{
    WindowState* s = state(window);
    NSRect frame = fromPixels(client);
    if (frame.size.width != s->frame.size.width || frame.size.height != s->frame.size.height) {
        SEL const willResize = selector("windowWillResize:toSize:");
        if (objc::respondsTo(s->delegate, willResize)) {
            NSSize const wanted = send<NSSize>(s->delegate, willResize, window, frame.size);
            // Moving the origin by the height difference keeps the top edge: y 100 and height 400
            // cut to 300 give y 200, with the top still at 500.
            if (wanted.width != frame.size.width || wanted.height != frame.size.height) {
                // Keep the top edge where the user left it.
                frame.origin.y += frame.size.height - wanted.height;
                frame.size = wanted;
                applyFrame(window, frame, true);
                return;
            }
        }
    }
    applyFrame(window, frame, false);
}

// Gaining focus makes the window key if it may be; losing focus resigns key status only.
void NativeEvents::nativeFocusChanged(bool focused)
{
    if (focused) {
        if (send<BOOL>(window, selector("canBecomeKeyWindow")))
            becomeKey(window);
    } else {
        windowFocusLost(window);
    }
}

} // namespace

// Grows the pending area; windows without state are ignored.
void windowMarkDirty(id window, NSRect rect)
{
    WindowState* s = state(window);
    if (s)
        s->dirty = CGRectUnion(s->dirty, rect);
}

// Only the key window is affected, and it keeps its main status.
void windowFocusLost(id window)
{
    if (s_keyWindow != window)
        return;
    s_keyWindow = nil;
    notify(state(window)->delegate, "windowDidResignKey:");
    // The application stays active when the focus moves to another of its windows.
    foundation::RunLoop::main().perform([] {
        if (!s_keyWindow)
            applicationSetActive(false);
    });
}

id keyWindow() { return s_keyWindow; }
id mainWindow() { return s_mainWindow; }
bool modalSessionRunning() { return s_modal; }
void setModalSessionRunning(bool running) { s_modal = running; }

// Must run before any window is created. Each method is added to the NSWindow class, and NSPanel
// is then made a subclass with no methods of its own, so panels behave as windows.
void registerWindowMethods()
{
    s_windowClass = classNamed("NSWindow");
    Class c = s_windowClass;
    auto add = [c](char const* sel, auto* fn) { objc::addMethod(c, selector(sel), fn); };
    add("initWithContentRect:styleMask:backing:defer:", &initWithContentRect);
    add("dealloc", &windowDealloc);
    add("setReleasedWhenClosed:", &setReleasedWhenClosed);
    add("setLevel:", &setLevel);
    add("level", &getLevel);
    add("styleMask", &getStyleMask);
    add("setOpaque:", &setOpaque);
    add("isOpaque", &isOpaque);
    add("setBackgroundColor:", &setBackgroundColor);
    add("backgroundColor", &getBackgroundColor);
    add("setTitle:", &setTitle);
    add("setFrameOrigin:", &setFrameOrigin);
    add("setFrame:display:", &setFrameDisplay);
    add("frame", &getFrame);
    add("contentRectForFrameRect:", &identityRect);
    add("frameRectForContentRect:", &identityRect);
    add("convertRectToScreen:", &convertRectToScreen);
    add("contentView", &getContentView);
    add("setDelegate:", &setDelegate);
    add("delegate", &getDelegate);
    add("setInitialFirstResponder:", &setInitialFirstResponder);
    add("makeFirstResponder:", &makeFirstResponder);
    add("firstResponder", &getFirstResponder);
    add("setCollectionBehavior:", &setCollectionBehavior);
    add("collectionBehavior", &getCollectionBehavior);
    add("isVisible", &isVisible);
    add("orderFront:", &orderFront);
    add("orderOut:", &orderOut);
    add("makeKeyWindow", &makeKeyWindow);
    add("makeKeyAndOrderFront:", &makeKeyAndOrderFront);
    add("isKeyWindow", &isKeyWindow);
    add("isMainWindow", &isMainWindow);
    add("canBecomeKeyWindow", &canBecomeKey);
    add("canBecomeMainWindow", &canBecomeKey);
    add("miniaturize:", &miniaturize);
    add("deminiaturize:", &deminiaturize);
    add("isMiniaturized", &isMiniaturized);
    add("zoom:", &zoom);
    add("isZoomed", &isZoomed);
    add("toggleFullScreen:", &toggleFullScreen);
    add("setDocumentEdited:", &setDocumentEdited);
    add("isDocumentEdited", &isDocumentEdited);
    add("displayIfNeeded", &displayIfNeeded);
    add("display", &display);
    add("close", &close);
    add("performClose:", &performClose);
    add("sendEvent:", &sendEventToWindow);

    Class panel = objc_allocateClassPair(c, "NSPanel", 0);
    objc_registerClassPair(panel);
}

// Returns the previous context so the caller can put it back.
coregraphics::CGContextRef exchangeCurrentContext(coregraphics::CGContextRef ctx)
{
    coregraphics::CGContextRef const previous = s_currentContext;
    s_currentContext = ctx;
    return previous;
}

// Closed windows have no native window and are skipped.
void applyCursorToWindows(NSCursor const* cursor)
{
    for (id w : s_windows)
        if (WindowState* s = state(w); s && s->native)
            s->native->setCursor(cursor->shape, cursor->blank);
}

} // namespace detail

// Null for a window without state and for a closed one.
INativeWindow* nativeWindowOf(id window)
{
    auto* s = detail::impl<detail::WindowState>(window);
    return s ? s->native.get() : nullptr;
}

// Null outside drawing unless a caller has set one with exchangeCurrentContext.
coregraphics::CGContextRef currentCGContext() { return detail::s_currentContext; }

void displayDirtyWindows()
{
    static SEL const s_displayIfNeeded = objc::selector("displayIfNeeded"); // before every wait
    // Iterates over a copy because displaying may close or create windows and so change the list.
    for (id w : std::vector<id>(detail::s_windows))
        objc::send(w, s_displayIfNeeded);
}

} // namespace platform::appkit
