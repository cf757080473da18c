/*
 * Starts the UI library's global services one after another and, when any returns false or throws,
 * stops all of them again, keeping s_bInitialized equal to the outcome.
 */
#include "ui/app/Lib.h"

#include "ui/app/AsyncEventTargetImpl.h"
#include "ui/display/CursorManager.h"
#include "ui/keyboard/Keys.h"
#include "ui/menu/HMenu.h"
#include "ui/window/WindowBase.h"

namespace ZV::UIA {

bool Lib::s_bInitialized = false;

namespace {
// Stops services in the reverse of init's order, and stops every one, even those a failed init
// never started.
void undoAll()
{
    AsyncEventTargetImpl::deInit();
    CursorManager::deInit();
    Window::globalDeinit();
    HMenu::globalDeinit();
    DETAIL::Keys::deInit();
}
} // namespace

bool Lib::init()
{
    bool ok = false;
    try {
        // && stops at the first false, so services after a failing one are never started.
        ok = DETAIL::Keys::init() && HMenu::globalInit() && Window::globalInit() && CursorManager::init()
            && AsyncEventTargetImpl::init(false);
    } catch (...) {
        ok = false;
    }
    if (!ok) {
        undoAll();
        s_bInitialized = false;
        return false;
    }
    s_bInitialized = true;
    return true;
}

void Lib::deInit()
{
    undoAll();
    s_bInitialized = false;
}

} // namespace ZV::UIA
