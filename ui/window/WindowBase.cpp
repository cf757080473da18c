/*
 * Implements the platform-independent window layer. WindowBase owns a WindowImpl and forwards each
 * call to it, doing nothing or returning a default while there is none. MainWindow turns a close
 * into an application quit and asks the application before a window closes. StandaloneWindow
 * creates a Cocoa impl and registers itself with the application. WindowImpl's shared helpers
 * derive position and size from getRect and setRect, and send events to the window first and then
 * to the application.
 */
#include "ui/window/WindowBase.h"

#include "gp/region/Region.h"
#include "ui/app/Application.h"
#include "ui/display/DisplayManager.h"
#include "ui/window/WindowEvents.h"
#include "ui/window/WindowImpl.h"
#include "ui/window/cocoa/WindowImplCocoa.h"

#include <cstring>

namespace ZV::UIA {

namespace {
bool s_windowLayerStarted = false;
} // namespace

// Keeps the text with a trailing NUL, so title holds a C string; null text stores just the NUL.
// Either way kFlagTitle is set.
void WindowBase::CreateData::setTitle(char const* text)
{
    std::size_t const n = text ? std::strlen(text) : 0;
    title.assign(text ? text : "", (text ? text : "") + n);
    title.push_back('\0');
    flags |= kFlagTitle;
}

WindowBase::WindowBase() = default;

// onImplDestroyed clears m_impl, so only an impl that is still attached is deleted here.
WindowBase::~WindowBase() { delete m_impl; }

void WindowBase::setImpl(DETAIL::WindowImpl* impl) { m_impl = impl; }

void WindowBase::setCursor(void* cursor)
{
    if (m_impl)
        m_impl->setCursor(cursor);
}

void WindowBase::resetCursor()
{
    if (m_impl)
        m_impl->resetCursor();
}

void WindowBase::setAutoDelete(bool autoDelete)
{
    m_autoDelete = autoDelete;
    if (m_impl)
        m_impl->setDeleteWindowObject(autoDelete);
}

void WindowBase::destroy()
{
    if (m_impl)
        m_impl->destroy();
}

void WindowBase::onImplDestroyed() { m_impl = nullptr; }

bool WindowBase::isVisible() const { return m_impl && m_impl->isVisible(); }

void WindowBase::setWindowIcon(AppModule* module, int resourceId)
{
    if (m_impl)
        m_impl->setWindowIcon(module, resourceId);
}

void WindowBase::invalidate()
{
    if (m_impl)
        m_impl->invalidate();
}

void WindowBase::invalidateRegion(ZV::GP::Region const& region)
{
    if (m_impl)
        m_impl->invalidateRegion(region);
}

void WindowBase::toScreen(ZV::GP::Point& point) const
{
    if (m_impl)
        m_impl->toScreen(point);
}

void WindowBase::setKeyFocus()
{
    if (m_impl)
        m_impl->setKeyFocus();
}

bool WindowBase::releaseKeyFocus() { return m_impl && m_impl->releaseKeyFocus(); }

void WindowBase::startRelativeMouseMove()
{
    if (m_impl)
        m_impl->startRelativeMouseMove();
}

void WindowBase::stopRelativeMouseMove()
{
    if (m_impl)
        m_impl->stopRelativeMouseMove();
}

// kEventWindowWillShow goes out only on a change to visible, or when there is no impl, and always
// before the impl shows the window.
void WindowBase::show(bool visible)
{
    if (visible && (!m_impl || !m_impl->isVisible())) {
        EventData empty;
        sendEvent(kEventWindowWillShow, &empty);
    }
    if (m_impl)
        m_impl->show(visible);
}

ZV::GP::Point WindowBase::getSize(bool client) const { return m_impl ? m_impl->getSize(client) : ZV::GP::Point(0, 0); }

float WindowBase::getBackingScaleFactor() const { return m_impl ? m_impl->getBackingScaleFactor() : 1.0f; }

bool WindowBase::updateOffscreenPicture(Picture const& picture)
{
    return m_useOffscreenPicture && m_impl && m_impl->updateOffscreenPicture(picture);
}

void WindowBase::textInputResetMarkedRange()
{
    if (m_impl)
        m_impl->textInputResetMarkedRange();
}

// Prefers the native window. For an impl with only a view, it asks the view for its window through
// the Objective-C window message.
void* WindowBase::getOSHandle() const
{
    if (!m_impl)
        return nullptr;
    if (void* window = m_impl->getNativeWindow())
        return window;
    return m_impl->getNativeView() ? platform::objc::send<id>(static_cast<id>(m_impl->getNativeView()), platform::objc::selector("window")) : nullptr;
}

void* WindowBase::getNSView() const { return m_impl && m_impl->isCocoa() ? m_impl->getNativeView() : nullptr; }

// Keeps a client size only if neither dimension is negative or larger than the display bounds. For
// example, a width of 3000 on a 1920-wide display makes the size 0 by 0.
WindowState WindowBase::fixupWindowState(WindowState state)
{
    ZV::GP::Rect const& bounds = DisplayManager::getDisplayBounds();
    if (state.clientHeight < 0 || state.clientWidth < 0 || state.clientWidth > bounds.width() || state.clientHeight > bounds.height()) {
        state.clientWidth = 0;
        state.clientHeight = 0;
    }
    return state;
}

bool Window::globalInit()
{
    s_windowLayerStarted = true;
    return true;
}

void Window::globalDeinit() { s_windowLayerStarted = false; }

bool Window::isGlobalInitialized() { return s_windowLayerStarted; }

bool MainWindow::onEvent(u32 id, EventData* data)
{
    Application* app = Application::getApplication();
    if (!app)
        return WindowBase::onEvent(id, data);
    // The first close posts a quit and consumes the event. Once the application is quitting, later
    // closes reach the base handler.
    if (id == kEventWindowClosed) {
        if (app->isQuitting())
            return WindowBase::onEvent(id, data);
        app->postQuit();
        return true;
    }
    if (id == kEventWindowShouldClose) {
        // The close is allowed unless the application's kEventQueryQuit handler clears it; data
        // must be a BoolEventData.
        BoolEventData allow(true);
        app->onWndEvent(kEventQueryQuit, &allow, Application::WndEventExtra{this});
        static_cast<BoolEventData*>(data)->answer = allow.answer;
        return true;
    }
    if (id >= kEventDragFirst && id <= kEventDragLast)
        return app->onWndEvent(id, data, Application::WndEventExtra{this});
    return WindowBase::onEvent(id, data);
}

StandaloneWindow::~StandaloneWindow() { Application::removeWindow(this); }

bool StandaloneWindow::create(Window::CreateData const& data)
{
    auto* impl = new COCOA::StandaloneWindowImpl(*this);
    setImpl(impl);
    impl->createWindowAndAttach(data, COCOA::eWindowClass::eStandard);
    // A window whose native window could not be made is reported, never made the main window.
    if (!impl->getNativeWindow()) {
        // Detached before the delete so that the window's destructor does not delete the impl
        // again.
        setImpl(nullptr);
        delete impl;
        return false;
    }
    Application::addWindow(this);
    if (Application* app = Application::getApplication())
        app->setMainWindow(this);
    return true;
}

namespace DETAIL {

void WindowImpl::idealSize()
{
    if (!isNormalSize())
        return;
    IdealSizeEventData ideal;
    // toApp is false, so only the window is asked, and the size is set only if it answers.
    if (sendEvent(kEventWindowIdealSize, &ideal, false))
        setSize(ideal.size, true);
}

bool WindowImpl::isIdealSize() const
{
    if (!isNormalSize())
        return false;
    IdealSizeEventData ideal;
    // With no answer, any size counts as ideal.
    if (!const_cast<WindowImpl*>(this)->sendEvent(kEventWindowIdealSize, &ideal, false))
        return true;
    return getSize(true) == ideal.size;
}

void WindowImpl::invalidateRegion(ZV::GP::Region const& region)
{
    // The region's own walk: a region of one rectangle holds it in its extents with no items.
    for (ZV::GP::Region::const_intersector part(region, region.getExtents(), {0, 0}); !part.done();)
        invalidateRect(part.next());
}

ZV::GP::Point WindowImpl::getPosition(bool client) const
{
    ZV::GP::Rect r;
    getRect(r, client);
    return {r.left, r.top};
}

void WindowImpl::setPosition(ZV::GP::Point const& point, bool client)
{
    ZV::GP::Rect r;
    getRect(r, client);
    // Moves by the offset from the current corner, keeping the size.
    setRect(r.movedBy(point.x - r.left, point.y - r.top), client);
}

ZV::GP::Point WindowImpl::getSize(bool client) const
{
    ZV::GP::Rect r;
    getRect(r, client);
    return {r.width(), r.height()};
}

void WindowImpl::setSize(ZV::GP::Point const& size, bool client)
{
    ZV::GP::Rect r;
    getRect(r, client);
    // Keeps the top-left corner; only right and bottom move.
    r.right = r.left + size.x;
    r.bottom = r.top + size.y;
    setRect(r, client);
}

bool WindowImpl::sendEvent(u32 id, EventData* data, bool toApp)
{
    bool const handled = m_window.sendEvent(id, data);
    // An unhandled event goes on to the application only when toApp is set; with no application
    // the result is false.
    if (handled || !toApp)
        return handled;
    Application* app = Application::getApplication();
    return app && app->sendEvent(id, data);
}

} // namespace DETAIL

} // namespace ZV::UIA
