// zv_ui_window_check: the UI library's frame with one window and nothing else.
//   zv_ui_window_check [--quit-after-ms N]
// Prints "first frame" (with the milliseconds since the process started) once the window's
// first paint is on the screen.

#include "ui/app/AppModule.h"
#include "ui/app/Application.h"
#include "ui/app/Lib.h"
#include "ui/display/DeviceContext.h"
#include "ui/picture/Picture.h"
#include "ui/shell/ApplicationMain.h"
#include "ui/window/WindowBase.h"
#include "ui/window/WindowEvents.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

using namespace ZV::UIA;

// Set by main from --quit-after-ms before applicationMain runs; 0 means no timed quit.
int s_quitAfterMs = 0;

// Milliseconds since the process started (field 22 of /proc/self/stat, in clock ticks).
double msSinceProcessStart()
{
    std::ifstream stat("/proc/self/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // The search runs from the end because the command name in parentheses may itself contain
    // spaces or parentheses.
    std::size_t const close = text.rfind(')');
    if (close == std::string::npos)
        return -1;
    char const* p = text.c_str() + close + 2;
    unsigned long long start = 0;
    // After ')': state is field 3; starttime is field 22.
    for (int field = 3; field < 22; ++field)
        p = std::strchr(p, ' ') + 1;
    start = std::strtoull(p, nullptr, 10);
    std::ifstream uptimeFile("/proc/uptime");
    double uptime = 0;
    uptimeFile >> uptime;
    // Uptime in seconds minus the start in seconds, times 1000: uptime 100.5 with start 10000
    // ticks at 100 per second gives (100.5 − 100) × 1000 = 500 ms.
    return (uptime - static_cast<double>(start) / static_cast<double>(sysconf(_SC_CLK_TCK))) * 1000.0;
}

class CheckWindow final : public StandaloneWindow {
public:
    CheckWindow()
    {
        // The picture is the same size as the window's rectangle set in init.
        m_picture.setSize(627, 335, true);
        m_picture.clear(0xFF2060A0);
        m_picture.fillArea(20, 20, 100, 50, 0xFFE0C040);
    }

    bool onEvent(u32 id, EventData* data) override
    {
        switch (id) {
        case kEventWindowCreated:
            // The timer is kept so that it can be killed when the window closes.
            m_timer = setEventTimer(0, -10);
            return true;
        case kEventTimer:
            return true;
        case kEventWindowPaint:
            // Every paint copies the picture to the device context, but the time is printed only
            // on the first.
            static_cast<PaintEventData*>(data)->dc->updateFromPicture(m_picture, false);
            if (!m_painted) {
                m_painted = true;
                std::printf("first frame %.1f ms\n", msSinceProcessStart());
                std::fflush(stdout);
            }
            return true;
        case kEventWindowClosed:
            killEventTimer(m_timer);
            m_timer = nullptr;
            // A break rather than a return, so the base class also handles the close.
            break;
        default:
            break;
        }
        return StandaloneWindow::onEvent(id, data);
    }

private:
    Picture m_picture;
    HEventTimer m_timer = nullptr;
    bool m_painted = false;
};

class CheckModule final : public AppModule {
public:
    bool init() override
    {
        if (!Lib::init())
            return false;
        auto* app = new Application;
        if (!attachApplication(app))
            return false;
        auto* window = new CheckWindow;
        // An auto-delete window is owned by the library once created; if create fails it is
        // deleted here instead.
        window->setAutoDelete(true);
        Window::CreateData data;
        data.flags = 0x5;
        data.style = 0x1;
        data.rect = {0, 0, 627, 335};
        data.setTitle("Zavel window check");
        if (!window->create(data)) {
            delete window;
            return false;
        }
        window->show(true);
        if (s_quitAfterMs > 0)
            app->executeAfter(std::chrono::milliseconds(s_quitAfterMs), [app] { app->postQuit(); });
        return true;
    }
    void deInit(bool) override
    {
        // Undoes init in reverse order: the application first, then the library.
        destroyApplication();
        Lib::deInit();
    }
};

CheckModule s_module;

} // namespace

int main(int argc, char** argv)
{
    // Stops one short of the end so that the flag always has a value; the last flag wins, and a
    // value that is not a number gives 0, which disables the timed quit.
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--quit-after-ms") == 0)
            s_quitAfterMs = std::atoi(argv[i + 1]);
    return applicationMain(argc, argv);
}
