/*
 * Builds and releases the table of standard cursor handles, and sets the system cursor. init fills
 * each numbered slot with a system cursor, except the blank slot, which gets a cursor made from a
 * transparent picture. deInit releases that cursor and clears the table. A flag guards both calls,
 * so a repeated init or deInit does nothing until the other one has run.
 */
#include "ui/display/CursorManager.h"

#include "platform/appkit/core/AppKit.h"
#include "ui/display/DeviceContext.h"
#include "ui/picture/Picture.h"

namespace ZV::UIA {

void* CursorManager::s_hStdCursors[kStdCursorCount] = {};

namespace {

using platform::appkit::NSCursor;
using platform::appkit::NSCursorStandard;
using platform::appkit::StandardCursor;

bool s_initialised = false;

void registerDefaultCursors()
{
    // The index is the cursor number, and several numbers share one system cursor: Crosshair
    // serves 1, 5, 6 and 8, and Arrow serves 0 and 11. Entry 12 is overwritten with the blank
    // cursor below.
    StandardCursor const table[CursorManager::kStdCursorCount] = {
        StandardCursor::Arrow, StandardCursor::Crosshair, StandardCursor::OpenHand, StandardCursor::IBeam,
        StandardCursor::NotAllowed, StandardCursor::Crosshair, StandardCursor::Crosshair, StandardCursor::ResizeUpDown,
        StandardCursor::Crosshair, StandardCursor::ResizeLeftRight, StandardCursor::ResizeUp, StandardCursor::Arrow,
        StandardCursor::Arrow /* blank, below */, StandardCursor::PointingHand, StandardCursor::ClosedHand,
        StandardCursor::DragCopy, StandardCursor::DragLink};
    for (int i = 0; i < CursorManager::kStdCursorCount; ++i)
        CursorManager::s_hStdCursors[i] = NSCursorStandard(table[i]);
    // A transparent 16 by 16 picture with its hot spot at (0, 0).
    Picture blank;
    blank.setSize(16, 16, true);
    // Clearing to 0 with the alpha channel on leaves every pixel fully transparent.
    blank.clear(0x00000000);
    blank.setAlphaChannel(true);
    // The image is created here and released as soon as the cursor has been made from it.
    auto* image = static_cast<platform::appkit::NSImage*>(DETAIL::createNSImageFromPicture(blank, false));
    CursorManager::s_hStdCursors[CursorManager::kBlankCursor] = platform::appkit::NSCursorInitWithImage(image, {0, 0});
    platform::appkit::NSImageRelease(image);
}

void destroyDefaultCursors()
{
    // Only the blank cursor is released; the other slots hold NSCursorStandard results, which are
    // not released here.
    platform::appkit::NSCursorRelease(static_cast<NSCursor*>(CursorManager::s_hStdCursors[CursorManager::kBlankCursor]));
    // Every slot is cleared, so getStdCursor returns null after deInit.
    for (void*& cursor : CursorManager::s_hStdCursors)
        cursor = nullptr;
}

} // namespace

bool CursorManager::init()
{
    if (!s_initialised) {
        registerDefaultCursors();
        s_initialised = true;
    }
    return true;
}

void CursorManager::deInit()
{
    if (!s_initialised)
        return;
    destroyDefaultCursors();
    s_initialised = false;
}

void CursorManager::setSystemCursor(void* cursor)
{
    // A null handle falls back to the arrow.
    platform::appkit::NSCursorSet(cursor ? static_cast<NSCursor*>(cursor) : NSCursorStandard(StandardCursor::Arrow));
}

void CursorManager::resetSystemCursor() { platform::appkit::NSCursorSet(NSCursorStandard(StandardCursor::Arrow)); }

// Numbers outside 0 to 16, such as -1 or 17, give null rather than reading past the table.
void* CursorManager::getStdCursor(int n) { return n >= 0 && n < kStdCursorCount ? s_hStdCursors[n] : nullptr; }

} // namespace ZV::UIA
