/*
 * Implements the window back end on AppKit by sending Objective-C messages to an NSWindow and to a
 * view placed in its content view. createWindow builds both, makes the view the window's delegate
 * and then sends kEventWindowCreated. destroy sends kEventWindowClosed, detaches the view and
 * closes the window; onViewDestroyed then clears both handles, tells the WindowBase, and deletes
 * the WindowBase when asked and finally the implementation itself. Geometry is converted between
 * AppKit's bottom-up coordinates and top-down rectangles measured from the top of the first
 * screen. Many operations do nothing when there is no native window.
 */
#include "ui/window/cocoa/WindowImplCocoa.h"

#include "gp/string/NSStringRef.h"
#include "platform/coregraphics/Display.h"
#include "ui/display/CursorManager.h"
#include "ui/window/cocoa/ZVCocoaView_UIA_COCOA.h"
#include "ui/window/cocoa/ZVCocoaWindow_UIA_COCOA.h"

#include <cmath>

namespace ZV::UIA::COCOA {

using namespace platform::appkit;
using platform::objc::selector;
using platform::objc::send;

namespace {
NSRect frameOf(id window) { return send<NSRect>(window, selector("frame")); }
} // namespace

// The top of the first screen in bottom-up AppKit coordinates; every top-down y value is measured
// from this line. It is 0 when no screen is listed.
float primaryDisplayTop()
{
    std::vector<NSScreen> const screens = NSScreenScreens();
    return screens.empty() ? 0.0f : static_cast<float>(screens.front().frame.origin.y + screens.front().frame.size.height);
}

ZV::GP::Rect fromCocoa(NSRect const& r)
{
    int const left = static_cast<int>(std::trunc(r.origin.x));
    // AppKit's y is the bottom edge, so the top edge is flipped. With a display top of 900, a
    // frame at y 543 that is 335 tall has its top at 900 - 878 = 22.
    int const top = static_cast<int>(std::trunc(primaryDisplayTop() - (r.origin.y + r.size.height)));
    return {left, top, left + static_cast<int>(std::trunc(r.size.width)), top + static_cast<int>(std::trunc(r.size.height))};
}

NSRect toCocoa(ZV::GP::Rect const& r)
{
    double const height = r.height();
    // The inverse of fromCocoa: a top of 22 and a height of 335 under a display top of 900 give a
    // bottom-up y of 543.
    return NSMakeRect(r.left, primaryDisplayTop() - height - r.top, r.width(), height);
}

// The mask starts as titled, closable, miniaturizable and resizable (15). Bit 0x80 returns
// borderless at once, whatever the other bits are.
NSUInteger styleMaskForStyle(u32 style)
{
    if (style & 0x80)
        return NSWindowStyleMaskBorderless;
    NSUInteger mask = NSWindowStyleMaskTitled | NSWindowStyleMaskClosable | NSWindowStyleMaskMiniaturizable | NSWindowStyleMaskResizable;
    // Bit 0x1 removes resizing only when 0x2 does not ask for it, so 0x1|0x2 keeps all of 15.
    if ((style & 0x1) && !(style & 0x2))
        mask = NSWindowStyleMaskTitled | NSWindowStyleMaskClosable | NSWindowStyleMaskMiniaturizable;
    if (style & 0x8)
        mask &= ~NSUInteger{NSWindowStyleMaskTitled};
    if (style & 0x20)
        mask &= ~NSUInteger{NSWindowStyleMaskClosable};
    if (style & 0x200)
        mask |= NSWindowStyleMaskNonactivatingPanel;
    return mask;
}

// One device context is created here and reused; attachDCTo binds a CoreGraphics context to it.
WindowImplBase::WindowImplBase(WindowBase& window)
    : DETAIL::WindowImpl(window)
    , m_dc(std::make_unique<DeviceContextImpl>(0, 0))
{
}

// After destroy() both handles are already null, so neither step runs in that case.
WindowImplBase::~WindowImplBase()
{
    if (m_view)
        View::detachImpl(m_view);
    // A window object deleted without destroy() would leave its native window on the screen
    // for the rest of the process: close it, silently.
    if (m_window)
        send(m_window, selector("close"));
}

bool WindowImplBase::isVisible() const
{
    // Visible requires both that the native window is on screen and that the view is not hidden.
    return m_window && send<unsigned char>(m_window, selector("isVisible")) && !send<unsigned char>(m_view, selector("isHidden"));
}

void WindowImplBase::setTitle(char const* text)
{
    if (!m_window)
        return;
    ZV::GP::NSStringRef title;
    title.createWith(text, true);
    send(m_window, selector("setTitle:"), title.get());
}

// The cursor is kept so that updateCursor can apply it again later; updateCursor answers false
// when no cursor is set.
void WindowImplBase::setCursor(void* cursor)
{
    m_cursor = cursor;
    CursorManager::setSystemCursor(cursor);
}

bool WindowImplBase::updateCursor()
{
    if (!m_cursor)
        return false;
    CursorManager::setSystemCursor(m_cursor);
    return true;
}

void WindowImplBase::resetCursor()
{
    m_cursor = nullptr;
    CursorManager::resetSystemCursor();
}

void WindowImplBase::show(bool visible)
{
    if (m_window)
        send(m_window, selector(visible ? "orderFront:" : "orderOut:"), id(nullptr));
}

void WindowImplBase::activate()
{
    if (m_window)
        send(m_window, selector("orderFront:"), id(nullptr));
}

// The closed event is sent first, while the WindowBase still has this implementation. The window
// handle is copied so it can still be closed after the members are cleared. onViewDestroyed, which
// deletes this object, comes last, and nothing may follow it.
void WindowImplBase::destroy()
{
    EventData empty;
    sendEvent(kEventWindowClosed, &empty, false);
    id const window = m_window;
    if (m_view) {
        View::detachImpl(m_view);
        m_view = nullptr;
        m_window = nullptr;
    }
    send(window, selector("close"));
    onViewDestroyed();
}

void WindowImplBase::minimize()
{
    if (m_window)
        send(m_window, selector("miniaturize:"), id(nullptr));
}

void WindowImplBase::normalSize()
{
    if (m_window && send<unsigned char>(m_window, selector("isMiniaturized")))
        send(m_window, selector("deminiaturize:"), id(nullptr));
}

// zoom: toggles the zoomed state, so it is sent only when the window is neither miniaturized nor
// already zoomed.
void WindowImplBase::idealSize()
{
    if (m_window && !send<unsigned char>(m_window, selector("isMiniaturized")) && !send<unsigned char>(m_window, selector("isZoomed")))
        send(m_window, selector("zoom:"), id(nullptr));
}

bool WindowImplBase::isMinimized() const { return m_window && send<unsigned char>(m_window, selector("isMiniaturized")); }
// Only miniaturization counts here: a zoomed window is still normal size, and so is a window with
// no native window.
bool WindowImplBase::isNormalSize() const { return !m_window || !send<unsigned char>(m_window, selector("isMiniaturized")); }
bool WindowImplBase::isIdealSize() const
{
    return m_window ? send<unsigned char>(m_window, selector("isZoomed")) != 0 : DETAIL::WindowImpl::isIdealSize();
}

void WindowImplBase::invalidate()
{
    if (m_view)
        send(m_view, selector("setNeedsDisplay:"), static_cast<unsigned char>(1));
}

void WindowImplBase::invalidateRect(ZV::GP::Rect const& r)
{
    if (m_view)
        send(m_view, selector("setNeedsDisplayInRect:"), NSMakeRect(r.left, r.top, r.width(), r.height()));
}

void WindowImplBase::update()
{
    if (m_window)
        send(m_window, selector("displayIfNeeded"));
}

void WindowImplBase::onSetParent(WindowBase* parent)
{
    id const parentView = parent ? static_cast<id>(parent->getNSView()) : nullptr;
    if (!m_view || !parentView)
        return;
    // removeFromSuperview releases the view, so the extra retain keeps it alive until addSubview:
    // has taken its own reference; the release then balances the retain.
    send(m_view, selector("retain"));
    send(m_view, selector("removeFromSuperview"));
    send(parentView, selector("addSubview:"), m_view);
    send(m_view, selector("release"));
}

// The frame in AppKit coordinates, or the content rectangle inside it when client is set. The
// caller must check m_window first.
NSRect WindowImplBase::frameOrContent(bool client) const
{
    NSRect const frame = frameOf(m_window);
    return client ? send<NSRect>(m_window, selector("contentRectForFrameRect:"), frame) : frame;
}

void WindowImplBase::getRect(ZV::GP::Rect& rect, bool client) const
{
    if (m_window)
        rect = fromCocoa(frameOrContent(client));
}

void WindowImplBase::setRect(ZV::GP::Rect const& rect, bool client)
{
    if (!m_window)
        return;
    // The old area is invalidated before the frame changes, and a client rect is grown to the
    // frame that holds it.
    if (m_view)
        invalidate();
    NSRect r = toCocoa(rect);
    if (client)
        r = send<NSRect>(m_window, selector("frameRectForContentRect:"), r);
    send(m_window, selector("setFrame:display:"), r, static_cast<unsigned char>(1));
}

ZV::GP::Point WindowImplBase::getPosition(bool client) const
{
    ZV::GP::Rect r;
    getRect(r, client);
    return {r.left, r.top};
}

void WindowImplBase::setPosition(ZV::GP::Point const& p, bool client)
{
    if (!m_window)
        return;
    NSRect r = frameOrContent(client);
    r.origin.x = p.x;
    // This is the bottom y that puts the top edge at p.y while keeping the current height. A
    // client position is then converted to the frame origin that places the content there.
    r.origin.y = primaryDisplayTop() - p.y - r.size.height;
    if (client)
        r = send<NSRect>(m_window, selector("frameRectForContentRect:"), r);
    send(m_window, selector("setFrameOrigin:"), r.origin);
}

ZV::GP::Point WindowImplBase::getSize(bool client) const
{
    if (!m_window)
        return {0, 0};
    NSRect const r = frameOrContent(client);
    return {static_cast<std::int32_t>(std::trunc(r.size.width)), static_cast<std::int32_t>(std::trunc(r.size.height))};
}

void WindowImplBase::setSize(ZV::GP::Point const& size, bool client)
{
    if (!m_window)
        return;
    if (m_view)
        invalidate();
    NSRect const frame = frameOf(m_window);
    // The old origin only helps build the rect; its y is replaced below once the frame height is
    // known.
    NSRect wanted{frame.origin, {static_cast<double>(size.x), static_cast<double>(size.y)}};
    if (client)
        wanted = send<NSRect>(m_window, selector("frameRectForContentRect:"), wanted);
    // The top edge stays where it is.
    wanted.origin.y = frame.origin.y + frame.size.height - wanted.size.height;
    // From a frame at y 543 that is 335 tall, a new frame 200 tall gets y 678, so both frames end
    // at 878.
    send(m_window, selector("setFrame:display:"), wanted, static_cast<unsigned char>(1));
}

void WindowImplBase::getState(WindowState& state)
{
    if (!m_window)
        return;
    // Miniaturized takes precedence over visible: the state is 2, else 1 when visible, else 0.
    state.showState = send<unsigned char>(m_window, selector("isMiniaturized")) ? 2 : send<unsigned char>(m_window, selector("isVisible")) ? 1 : 0;
    ZV::GP::Rect const frame = fromCocoa(frameOf(m_window));
    state.left = frame.left;
    state.top = frame.top;
    ZV::GP::Point const client = getSize(true);
    state.clientWidth = client.x;
    state.clientHeight = client.y;
    // A panel is saved as kind 5 at any level. For other windows, only level 3 is saved as kind 4,
    // and every other level as 3.
    if (send<unsigned char>(m_window, selector("isKindOfClass:"), platform::objc::getClass("NSPanel")))
        state.windowKind = 5;
    else
        state.windowKind = send<long>(m_window, selector("level")) == 3 ? 4 : 3;
}

void WindowImplBase::restoreState(WindowState const& state)
{
    if (!m_window)
        return;
    if (state.clientWidth > 0 && state.clientHeight > 0) {
        // A saved size larger than the screens now is left as it is: fixupWindowState answers
        // 0 by 0 for it, and applying that would collapse the window to nothing.
        WindowState const fixed = WindowBase::fixupWindowState(state);
        if (fixed.clientWidth > 0 && fixed.clientHeight > 0)
            setSize({fixed.clientWidth, fixed.clientHeight}, true);
    }
    // A saved coordinate below -9999 on either axis leaves the position unchanged.
    if (state.left >= -9999 && state.top >= -9999)
        setPosition({state.left, state.top}, false);
    // The hidden state orders the window out and stops there, so the window is neither shown nor
    // miniaturized.
    if (state.showState == 0) {
        send(m_window, selector("orderOut:"), id(nullptr));
        return;
    }
    if (!send<unsigned char>(m_window, selector("isVisible")))
        send(m_window, selector("orderFront:"), id(nullptr));
    // A window saved as minimised is first brought on screen and then miniaturized.
    if (state.showState == 2)
        send(m_window, selector("miniaturize:"), id(nullptr));
}

// The top-left corner of the view on screen, top-down. Its frame is taken through window
// coordinates to screen coordinates, and its top edge is flipped against the first screen's top.
ZV::GP::Point WindowImplBase::viewScreenOffset() const
{
    NSRect const inWindow = send<NSRect>(m_view, selector("convertRect:toView:"), send<NSRect>(m_view, selector("frame")), id(nullptr));
    NSRect const onScreen = send<NSRect>(m_window, selector("convertRectToScreen:"), inWindow);
    return {static_cast<std::int32_t>(onScreen.origin.x),
        static_cast<std::int32_t>(std::trunc(primaryDisplayTop() - (onScreen.origin.y + send<NSRect>(m_view, selector("frame")).size.height)))};
}

void WindowImplBase::toScreen(ZV::GP::Point& p) const
{
    if (!m_view)
        return;
    ZV::GP::Point const offset = viewScreenOffset();
    p.x += offset.x;
    p.y += offset.y;
}

void WindowImplBase::toScreen(ZV::GP::Rect& r) const
{
    if (!m_view)
        return;
    ZV::GP::Point const offset = viewScreenOffset();
    r = r.movedBy(offset.x, offset.y);
}

// The view's screen origin is found by passing 0, 0 through toScreen and is then subtracted.
// Without a view, that origin stays 0, 0, so the point is unchanged.
void WindowImplBase::fromScreen(ZV::GP::Point& p) const
{
    ZV::GP::Point origin{0, 0};
    toScreen(origin);
    p.x -= origin.x;
    p.y -= origin.y;
}

void WindowImplBase::setKeyFocus()
{
    if (!m_window)
        return;
    send(m_window, selector("makeKeyWindow"));
    // The window becomes key and the view becomes its first responder.
    send(send<id>(m_view, selector("window")), selector("makeFirstResponder:"), m_view);
}

bool WindowImplBase::releaseKeyFocus()
{
    // Clearing the first responder takes key input away from the view; this method always answers
    // true.
    send(send<id>(m_view, selector("window")), selector("makeFirstResponder:"), id(nullptr));
    return true;
}

void WindowImplBase::setTrackMouseGlobal(bool on)
{
    SEL const intercept = selector("setAlwaysInterceptMouse:");
    // Only a view that implements the selector takes the setting; otherwise the call does nothing.
    if (platform::objc::respondsTo(m_view, intercept))
        send(m_view, intercept, static_cast<unsigned char>(on));
}

void WindowImplBase::startRelativeMouseMove()
{
    m_relativeMouseMode = true;
    NSCursorHide();
    // Discard the movement that accumulated before.
    std::int32_t dx = 0, dy = 0;
    // Reading the delta consumes it, so movement that built up before this call is not reported as
    // relative motion.
    platform::coregraphics::CGGetLastMouseDelta(&dx, &dy);
}

void WindowImplBase::stopRelativeMouseMove()
{
    m_relativeMouseMode = false;
    NSCursorUnhide();
}

void WindowImplBase::textInputResetMarkedRange()
{
    id const context = send<id>(m_view, selector("inputContext"));
    // Marked text is discarded only when the input context implements discardMarkedText.
    if (platform::objc::respondsTo(context, selector("discardMarkedText")))
        send(context, selector("discardMarkedText"));
}

void WindowImplBase::setModified(bool modified)
{
    if (m_window)
        send(m_window, selector("setDocumentEdited:"), static_cast<unsigned char>(modified));
}

id WindowImplBase::getViewWindowParentRef() const { return m_view ? send<id>(m_view, selector("window")) : nullptr; }

// Every attach hands out the same device context, and detachDC unbinds it, so attach and detach
// must come in pairs around drawing.
DeviceContextImpl* WindowImplBase::attachDCTo(platform::coregraphics::CGContextRef ctx)
{
    m_dc->attachOSHandle(ctx);
    return m_dc.get();
}

void WindowImplBase::detachDC() { m_dc->detachOSHandle(); }

void WindowImplBase::viewMovedToWindow()
{
    if (!m_listener)
        return;
    // The listener is moved out and cleared before it runs. It therefore fires only once, and a
    // new listener installed from inside the call is not lost.
    std::function<void()> listener = std::move(m_listener);
    m_listener = nullptr;
    listener();
}

// Called at the end of destroy(). After telling the WindowBase, which then has no implementation,
// it deletes the WindowBase when asked and then this object; neither may be used afterwards.
void WindowImplBase::onViewDestroyed()
{
    m_view = nullptr;
    m_window = nullptr;
    WindowBase& window = getWindow();
    window.onImplDestroyed();
    if (getDeleteWindowObject())
        delete &window;
    delete this;
}

void WindowImpl::destroy() { WindowImplBase::destroy(); }

void WindowImpl::createWindow(WindowBase::CreateData const& data, eWindowClass, bool withView)
{
    ensureAppKit();
    using Flags = WindowBase::CreateData;
    // With kFlagSize the client size comes from rect, else it is 400 by 300. The window starts
    // with its top at the top of the first screen, at x 0, and is moved further below.
    NSSize const content = (data.flags & Flags::kFlagSize) ? NSSize{static_cast<double>(data.rect.width()), static_cast<double>(data.rect.height())}
                                                           : NSSize{400, 300};
    NSRect const initial = NSMakeRect(0, primaryDisplayTop() - content.height, content.width, content.height);
    NSUInteger const mask = styleMaskForStyle(data.style);
    // This is set before the native window exists, so an auto-delete WindowBase is deleted along
    // with it in onViewDestroyed.
    if (getWindow().isAutoDelete())
        setDeleteWindowObject(true);
    id window = send<id>(Window::allocInstance(), selector("initWithContentRect:styleMask:backing:defer:"), initial, mask,
        NSUInteger(NSBackingStoreBuffered), static_cast<unsigned char>(1));
    if (!window)
        return;
    // Closing the native window also releases it, so close alone ends its life.
    send(window, selector("setReleasedWhenClosed:"), static_cast<unsigned char>(1));
    // Bit 0x100 gives level 3, or 101 together with 0x800; bit 0x2000 then overrides either with
    // 1000.
    if (data.style & 0x100)
        send(window, selector("setLevel:"), static_cast<long>((data.style & 0x800) ? 101 : 3));
    if (data.style & 0x2000)
        send(window, selector("setLevel:"), static_cast<long>(1000));
    ZV::GP::Point const topLeft = (data.flags & Flags::kFlagPosition) ? ZV::GP::Point(data.rect.left, data.rect.top) : ZV::GP::Point(100, 100);
    // The frame's top-left corner: the frame may be taller than the content (a title bar).
    double const frameHeight = frameOf(window).size.height;
    // This bottom y puts the frame's top at topLeft.y. With a display top of 900, a topLeft of
    // 100, 100 and a frame 357 tall, it is 900 - 100 - 357 = 443.
    send(window, selector("setFrameOrigin:"), NSPoint{static_cast<double>(topLeft.x), primaryDisplayTop() - topLeft.y - frameHeight});
    if (data.style & 0x1000) {
        send(window, selector("setOpaque:"), static_cast<unsigned char>(0));
        send(window, selector("setBackgroundColor:"), NSColorClearColor());
        getWindow().setAlphaBlending(true);
    }
    if ((data.flags & Flags::kFlagTitle) && !data.title.empty()) {
        ZV::GP::NSStringRef title;
        title.createWith(data.title.data(), true);
        send(window, selector("setTitle:"), title.get());
    }
    // Without a view, the window is kept as it is: no delegate is set and no created event is
    // sent.
    if (!withView) {
        m_window = window;
        return;
    }
    id view = View::createWithImplAndSize(this, content);
    if (!view) {
        // On failure the window is released and m_window stays null, so no window counts as
        // created.
        send(window, selector("release"));
        return;
    }
    // The view follows the content view's size as the window is resized.
    send(view, selector("setAutoresizingMask:"), NSUInteger(NSViewWidthSizable | NSViewHeightSizable));
    send(send<id>(window, selector("contentView")), selector("addSubview:"), view);
    m_view = view;
    m_window = window;
    send(window, selector("setDelegate:"), view);
    send(window, selector("setInitialFirstResponder:"), id(nullptr));
    send(window, selector("makeFirstResponder:"), id(nullptr));
    // addSubview: retains the view, so this reference is dropped.
    send(view, selector("release"));
    EventData empty;
    // Sent only after both handles are set, so the handler can already use the window.
    sendEvent(kEventWindowCreated, &empty, false);
}

void StandaloneWindowImpl::createWindowAndAttach(WindowBase::CreateData const& data, eWindowClass cls)
{
    createWindow(data, cls, true);
    // Only windows without the fixed-size bit 0x1 may go full screen (behaviour 128), even when
    // 0x2 makes them resizable.
    if (m_window && !(data.style & 0x1))
        send(m_window, selector("setCollectionBehavior:"), NSUInteger(NSWindowCollectionBehaviorFullScreenPrimary));
}

bool StandaloneWindowImpl::isFullScreenMode() const
{
    return m_window && (send<NSUInteger>(m_window, selector("styleMask")) & NSWindowStyleMaskFullScreen);
}

// toggleFullScreen: flips the mode, so both directions check the current mode first, and each
// sends one resize event with a zero payload. The size argument is not used.
void StandaloneWindowImpl::setFullScreenMode(ZV::GP::Point const&)
{
    if (!m_window || isFullScreenMode())
        return;
    send(m_window, selector("toggleFullScreen:"), id(nullptr));
    ResizedEventData zero;
    sendEvent(kEventWindowResized, &zero, false);
}

void StandaloneWindowImpl::resetFullScreenMode()
{
    if (!m_window || !isFullScreenMode())
        return;
    send(m_window, selector("toggleFullScreen:"), id(nullptr));
    ResizedEventData zero;
    sendEvent(kEventWindowResized, &zero, false);
}

} // namespace ZV::UIA::COCOA
