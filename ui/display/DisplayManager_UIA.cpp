/*
 * Keeps the list of displays in top-down coordinates, with their combined bounds, and rebuilds
 * both on each change. A CoreGraphics reconfiguration callback filters notices by their flags. For
 * each notice that passes, it starts a one-second run-loop timer, kept in a map under a fresh key.
 * When the timer fires, the list is rebuilt, the application gets kEventDisplaysChanged and the
 * map entry is dropped. deInit unregisters the callback and removes any timers still pending.
 */
#include "ui/display/DisplayManager.h"

#include "platform/appkit/core/AppKit.h"
#include "platform/coregraphics/Display.h"
#include "platform/foundation/runloop/RunLoop.h"
#include "ui/app/Application.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <map>

namespace ZV::UIA {

std::vector<Display> DisplayManager::s_collDisplays;
ZV::GP::Rect DisplayManager::s_rectDisplayBounds;
bool DisplayManager::s_bVerticalDisplays = false;

namespace {

using namespace platform::coregraphics;
using platform::foundation::RunLoop;
using platform::foundation::RunLoopTimer;

bool s_initialised = false;
// Holds the timers by key so they stay alive until they fire and so deInit can remove those still
// pending.
std::map<int, std::shared_ptr<RunLoopTimer>> s_pendingTimers;
int s_nextTimer = 0;

constexpr CGDisplayChangeSummaryFlags kQualifyingFlags = 0x1F3C;

void onTimerNotification(int timer)
{
    DisplayManager::onDisplayChange();
    if (Application* app = Application::getApplication()) {
        EventData empty;
        app->sendEvent(kEventDisplaysChanged, &empty);
    }
    // The entry is dropped after the event is sent, so the map holds only timers that have yet to
    // fire.
    s_pendingTimers.erase(timer);
}

void reconfigurationCallback(CGDirectDisplayID, CGDisplayChangeSummaryFlags flags, void*)
{
    if (!(flags & kQualifyingFlags))
        return;
    // Every qualifying notice gets its own notification, one second later.
    int const key = s_nextTimer++;
    // s_nextTimer only grows, so each notice has a distinct key; the key is captured by value for
    // the timer's callback.
    auto timer = std::make_shared<RunLoopTimer>(platform::darwin::now() + std::chrono::seconds(1), [key] { onTimerNotification(key); });
    s_pendingTimers[key] = timer;
    // Adding the timer in the common modes lets it fire in any run-loop mode of that set.
    RunLoop::main().addTimer(timer, platform::foundation::kCFRunLoopCommonModes);
}

// Turns a bottom-up rectangle into a top-down one, using h, the first screen's height, as the flip
// axis, and truncates fractions toward zero. For example, origin y 1080, height 900 and h 1080
// give top = 1080 - 1080 - 900 = -900.
ZV::GP::Rect convert(platform::appkit::NSRect const& r, double h)
{
    int const left = static_cast<int>(std::trunc(r.origin.x));
    int const top = static_cast<int>(std::trunc(h - r.origin.y - r.size.height));
    return {left, top, left + static_cast<int>(std::trunc(r.size.width)), top + static_cast<int>(std::trunc(r.size.height))};
}

} // namespace

bool DisplayManager::init()
{
    if (!s_initialised) {
        s_initialised = true;
        CGDisplayRegisterReconfigurationCallback(reconfigurationCallback, nullptr);
        // The list is built right after registering. Because the flag is already set, a later init
        // only reports whether the list is empty.
        onDisplayChange();
    }
    return !s_collDisplays.empty();
}

void DisplayManager::deInit()
{
    if (!s_initialised)
        return;
    s_initialised = false;
    // Only the list is cleared; the bounds and the vertical flag keep their last values.
    s_collDisplays.clear();
    CGDisplayRemoveReconfigurationCallback(reconfigurationCallback, nullptr);
    for (auto const& [key, timer] : s_pendingTimers)
        RunLoop::main().removeTimer(timer);
    s_pendingTimers.clear();
}

void DisplayManager::onDisplayChange()
{
    s_collDisplays.clear();
    // The bounds start as (0, 0, 1, 1), so the union always includes that rectangle, and it stays
    // that way when there are no screens.
    s_rectDisplayBounds = {0, 0, 1, 1};
    std::vector<platform::appkit::NSScreen> const screens = platform::appkit::NSScreenScreens();
    if (screens.empty())
        return;
    double const h = screens.front().frame.size.height;
    for (auto const& screen : screens) {
        Display d;
        d.frame = convert(screen.frame, h);
        d.visibleFrame = convert(screen.visibleFrame, h);
        // Any backing scale more than 0.001 away from 1 counts as high resolution.
        d.highResolution = std::fabs(screen.backingScaleFactor - 1.0) > 0.001;
        s_collDisplays.push_back(d);
        ZV::GP::Rect& b = s_rectDisplayBounds;
        b = {std::min(b.left, d.frame.left), std::min(b.top, d.frame.top), std::max(b.right, d.frame.right), std::max(b.bottom, d.frame.bottom)};
    }
    detectVerticalLayout();
    // Vertical layouts are sorted by top and all others by left, so the list runs top to bottom or
    // left to right.
    if (s_bVerticalDisplays)
        std::sort(s_collDisplays.begin(), s_collDisplays.end(), [](Display const& a, Display const& b) { return a.frame.top < b.frame.top; });
    else
        std::sort(s_collDisplays.begin(), s_collDisplays.end(), [](Display const& a, Display const& b) { return a.frame.left < b.frame.left; });
}

void DisplayManager::detectVerticalLayout()
{
    s_bVerticalDisplays = false;
    // The probe starts at the largest uint32 value, so the first display matches only when its
    // span covers -1.
    std::uint32_t probe = 0xFFFFFFFF;
    for (Display const& d : s_collDisplays) {
        std::uint32_t const l = static_cast<std::uint32_t>(d.frame.left);
        std::uint32_t const r = static_cast<std::uint32_t>(d.frame.right);
        // With unsigned wraparound this one comparison holds exactly when left <= probe <= right.
        // For example, a probe of 960 against 200..1640 gives 760 <= 1440, which counts as
        // vertical.
        if (probe - l <= r - l) {
            s_bVerticalDisplays = true;
            return;
        }
        // The next display is tested against this display's horizontal middle; for a span of
        // 0..1920 that is 960. Only displays next to each other in the system's order are
        // compared.
        probe = static_cast<std::uint32_t>(d.frame.left + ((d.frame.right - d.frame.left) >> 1));
    }
}

} // namespace ZV::UIA
