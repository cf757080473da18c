/*
 * Sends every alert through one process-wide back end. runModal first makes the alert valid by
 * adding an OK button and clamping the default index, so back ends can index buttons unchecked. It
 * then calls the installed back end, or the standard-error one when none is installed.
 */
#include "platform/appkit/alert/Alert.h"

#include "platform/appkit/alert/stderr/StderrBackEnd.h"

#include <atomic>

namespace platform::appkit::alert {
namespace {

StderrBackEnd s_stderr;
// Stored with release and loaded with acquire, so a back end installed on one thread is seen fully
// built by runModal.
std::atomic<IBackEnd*> s_installed{nullptr};

} // namespace

int runModal(Alert alert)
{
    if (alert.buttons.empty())
        alert.buttons.push_back({"OK", 0});
    // This also covers the "OK" button just added: an empty list ends up with default 0.
    if (alert.defaultButton >= alert.buttons.size())
        alert.defaultButton = 0;
    IBackEnd* installed = s_installed.load(std::memory_order_acquire);
    return (installed ? *installed : static_cast<IBackEnd&>(s_stderr)).runModal(alert);
}

void setBackEnd(IBackEnd* backEnd) { s_installed.store(backEnd, std::memory_order_release); }

} // namespace platform::appkit::alert
