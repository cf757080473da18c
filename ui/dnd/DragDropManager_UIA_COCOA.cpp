// The platform half of the drag-and-drop manager: dragging sessions of the Cocoa view, and the
// windows the in-process drags may go to.
#include "ui/dnd/DragDropManager.h"

#include "platform/appkit/dragging/Dragging.h"
#include "ui/app/Application.h"
#include "ui/display/DeviceContext.h"
#include "ui/dnd/ExchangeData.h"
#include "ui/picture/Picture.h"
#include "ui/window/cocoa/WindowImplCocoa.h"
#include "ui/window/cocoa/ZVCocoaViewInput_UIA_COCOA.h"

#include <algorithm>

namespace ZV::UIA {

namespace pa = platform::appkit;

namespace {

// A transparent 16 x 8 picture outlined in opaque white, the corners left out.
std::shared_ptr<Picture const> defaultDragPicture()
{
    auto picture = std::make_shared<Picture>();
    picture->setSize(16, 8, true);
    // Cleared to transparent first; the loops then draw 14 pixels on rows 0 and 7 and 6 on columns
    // 0 and 15, 40 pixels in all.
    picture->clear(0x00000000);
    for (int x = 1; x <= 14; ++x) {
        picture->setPixelUC(x, 0, 0xFFFFFFFF);
        picture->setPixelUC(x, 7, 0xFFFFFFFF);
    }
    for (int y = 1; y <= 6; ++y) {
        picture->setPixelUC(0, y, 0xFFFFFFFF);
        picture->setPixelUC(15, y, 0xFFFFFFFF);
    }
    return picture;
}

} // namespace

bool DragDropManager::beginSession(ClipBoardFormat const& format, unsigned effects, DragImagePtr const& image)
{
    // Builds dragging items rather than writing to the clipboard; a format that writes no blocks
    // yields no items.
    ExchangeData const exchange(format, false);
    std::vector<pa::NSDraggingItem>* items = exchange.draggingItems();
    if (!items || items->empty())
        return false;
    COCOA::ViewInput::DragViewData* view = nullptr;
    // Refuses when there is no view input to start from or a session is already running; nothing
    // has been changed at that point.
    if (!COCOA::ViewInput::getDragViewData(view) || !view || !view->view || pa::NSDraggingSessionRunning())
        return false;

    pa::NSUInteger mask = 0;
    int count = 0;
    // Effect bits 1, 2 and 4 map to copy, move and link, and other bits are ignored: effects 3
    // gives copy | move and a count of 2.
    for (auto [effect, operation] : {std::pair{1u, pa::NSDragOperationCopy}, {2u, pa::NSDragOperationMove}, {4u, pa::NSDragOperationLink}}) {
        if (effects & effect) {
            mask |= operation;
            ++count;
        }
    }
    view->sourceOperationMask = mask;
    view->allowedOperationCount = count;

    // Without an image, or with an image that has no picture, the outline picture is used.
    std::shared_ptr<Picture const> picture = image && image->picture ? image->picture : defaultDragPicture();
    auto* nsImage = static_cast<pa::NSImage*>(DETAIL::createNSImageFromPicture(*picture, true));
    // The bitmap is copy-constructed before the native image is released, and a null image gives
    // an empty bitmap.
    auto contents = std::make_shared<platform::coregraphics::Bitmap const>(nsImage ? nsImage->bitmap : platform::coregraphics::Bitmap());
    pa::NSImageRelease(nsImage);
    double const width = picture->getWidth(), height = picture->getHeight();
    // The frame origin is the mouse location moved by the hot spot: location (100, 50) with hot
    // spot (4, 3) gives (96, 53).
    double x = view->locationX, y = view->locationY;
    if (image) {
        x -= image->hotSpotX;
        y += image->hotSpotY;
    }
    for (pa::NSDraggingItem& item : *items) {
        item.setDraggingFrame(platform::coregraphics::CGRectMake(x, y, width, height));
        // Captures the shared bitmap and the size by value, so the provider stays usable after
        // this function returns.
        item.setImageComponentsProvider([contents, width, height] {
            return std::vector<pa::NSDraggingImageComponent>{
                {pa::NSDraggingImageComponentIconKey, platform::coregraphics::CGRectMake(0, 0, width, height), contents}};
        });
    }
    // Set before the session begins, so getInternalData honours the reference during it; true is
    // returned even when no session object comes back.
    setDragInProgress(true);
    if (pa::NSDraggingSession* session = pa::NSViewBeginDraggingSession(view->view, *items, view->event, view->view))
        session->setDraggingFormation(pa::NSDraggingFormationNone);
    return true;
}

bool DragDropManager::windowExists(WindowBase const* window)
{
    auto const& windows = Application::getWindows();
    // Only the pointers are compared; the window passed in is never dereferenced.
    return std::any_of(windows.begin(), windows.end(), [window](Window const* w) { return static_cast<WindowBase const*>(w) == window; });
}

void const* DragDropManager::parentRefOf(WindowBase const* window)
{
    // A null window or a non-Cocoa implementation gives null.
    auto const* impl = window ? dynamic_cast<COCOA::WindowImplBase const*>(window->getImpl()) : nullptr;
    return impl ? static_cast<void const*>(impl->getViewWindowParentRef()) : nullptr;
}

} // namespace ZV::UIA
